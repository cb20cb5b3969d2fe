#include "browser/KeyRow.h"

#include <utility>

#include "browser/Form1.h"

namespace browser {
namespace {

class KeyRow final : public toolkit::GridRow {
public:
    explicit KeyRow(std::shared_ptr<const RedisKey> key) : key_(std::move(key)) {}

    toolkit::CellValue Value(std::size_t column) const override {
        switch (column) {
            case Form1::Key:
                if (auto text = key_->Key()) return std::move(*text);
                return {};
            case Form1::Expiry:
                if (const auto expiry = key_->Expiry()) return *expiry;
                return {};
            case Form1::Size:
                return key_->Size();
            case Form1::Obj:
                return toolkit::CellObject(key_);
            default:
                return {};
        }
    }

private:
    std::shared_ptr<const RedisKey> key_;
};

}  // namespace

std::unique_ptr<toolkit::GridRow> KeyRowOf(std::shared_ptr<const RedisKey> key) {
    return std::make_unique<KeyRow>(std::move(key));
}

}  // namespace browser
