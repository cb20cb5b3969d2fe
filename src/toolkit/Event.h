// A multicast event: handlers receive the control that raised it and the
// event's data, in the order they were added.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace toolkit {

class Control;

template <class Args>
class Event {
public:
    using Handler = std::function<void(Control& sender, Args& args)>;

    void Add(Handler handler) { handlers_.push_back(std::move(handler)); }
    std::size_t HandlerCount() const { return handlers_.size(); }

    void Raise(Control& sender, Args& args) const {
        // A copy: a handler may add handlers while it runs.
        const std::vector<Handler> handlers = handlers_;
        for (const Handler& handler : handlers) handler(sender, args);
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace toolkit
