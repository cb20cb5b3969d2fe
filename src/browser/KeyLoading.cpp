// "Load": the value of the selected key in a new editor document.
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/Failure.h"
#include "base/Utf.h"
#include "browser/DocumentBytes.h"
#include "browser/FailureText.h"
#include "browser/Form1.h"
#include "browser/RedisKey.h"
#include "framework/Editor.h"
#include "redis/ServerSession.h"
#include "toolkit/Dispatcher.h"
#include "toolkit/MessageBox.h"

namespace browser {
namespace {

constexpr char16_t kSelectKeyText[] = u"Select a key to open.";

// The value arrived but its text or the document's bytes do not fit in memory.
CORVANE_FAILURE_KIND(ValueTooLargeError, base::Failure);

// The row's object in its hidden Obj cell; null when that cell holds no key.
std::shared_ptr<const RedisKey> KeyOfRow(const toolkit::GridModel& table, std::size_t row) {
    const toolkit::CellValue cell = table.Value(row, Form1::Obj);
    const auto* object = std::get_if<toolkit::CellObject>(&cell);
    return object != nullptr ? object->As<RedisKey>() : nullptr;
}

// The reply as the document's bytes. Each form of the value goes as soon as
// the next one exists, so a large value is held twice at most, never three times.
std::string ValueBytes(std::optional<redis::Bytes> value, std::uint32_t codePage) {
    const std::size_t size = value ? value->size() : 0;
    try {
        const std::u16string text = value ? base::Utf8ToUtf16(*value) : std::u16string();
        value.reset();
        return DocumentBytes(text, codePage);
    } catch (const std::bad_alloc&) {
        // No size is refused up front; what the memory cannot hold fails cleanly.
        throw ValueTooLargeError("The value of " + std::to_string(size) +
                                 " bytes does not fit in the memory available as the document's text");
    }
}

// No wait from the new document to the insertion, so a value always goes
// into the document that its own press created.
void OpenInNewDocument(std::optional<redis::Bytes> value) {
    namespace editor = framework::editor;
    editor::NewDocument();
    const host::Hwnd scintilla = editor::CurrentScintilla();
    const std::uint32_t codePage = editor::CodePage(scintilla);
    editor::AddText(scintilla, ValueBytes(std::move(value), codePage));
}

}  // namespace

toolkit::FireAndForget Form1::BtnLoadKey_Click() {
    const std::vector<toolkit::CellRef> selected = dataGridView1.Model().SelectedCells();
    if (selected.empty()) {
        toolkit::ShowMessageBox(kSelectKeyText, kMessageCaption);
        co_return;
    }
    // Once the panel is disposed the press touches neither it nor the editor.
    const std::shared_ptr<Runs> runs = runs_;
    const std::u16string address = TxtRedisServer.Text();
    try {
        // The key and the address are taken before the first wait; after it
        // nothing of the panel is touched, so a listing that refills the table
        // meanwhile does not change what this press loads.
        const std::shared_ptr<const RedisKey> key = KeyOfRow(dataGridView1.Model(), selected.front().Row);
        // The name's own bytes: a name that is not UTF-8 does not survive the
        // trip through its text. A row without a key is refused by the client
        // before anything is sent. (Taken here, not inside the co_await below:
        // GCC 12 destroys a conditional expression's temporary there twice.)
        const std::optional<redis::Bytes> name = key ? key->NameBytes() : std::nullopt;
        // The press's only hold on its session: the session closes as this
        // block is left, after the document or before a failure's message.
        redis::Async<std::shared_ptr<redis::ServerSession>> opening =
            redis::OpenServerSession(base::Utf16ToUtf8(address), toolkit::UiExecutor());
        const std::shared_ptr<redis::ServerSession> session = co_await opening;
        if (runs->disposed) co_return;
        redis::Async<std::optional<redis::Bytes>> getting = session->DefaultDatabase().StringGetAsync(name);
        std::optional<redis::Bytes> value = co_await getting;
        if (runs->disposed) co_return;
        OpenInNewDocument(std::move(value));
    } catch (const base::TimeoutError&) {
        if (!runs->disposed) toolkit::ShowMessageBox(kTimeoutText, kMessageCaption);
    } catch (...) {
        if (!runs->disposed)
            toolkit::ShowMessageBox(WithoutSecrets(FullTextOf(std::current_exception()), address), kMessageCaption);
    }
}

}  // namespace browser
