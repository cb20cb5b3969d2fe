// The non-visual objects a form owns, disposed with it.
#pragma once

#include <memory>
#include <vector>

namespace toolkit {

class Component {
public:
    virtual ~Component() = default;
    virtual void Dispose() = 0;
};

class ComponentContainer {
public:
    void Add(std::unique_ptr<Component> component) { components_.push_back(std::move(component)); }
    std::size_t Count() const { return components_.size(); }
    // Disposes the components, the last added first, and lets them go.
    void Dispose() {
        while (!components_.empty()) {
            components_.back()->Dispose();
            components_.pop_back();
        }
    }

private:
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace toolkit
