// "Connect": lists every key of the server named in the address box, in key
// order, with its memory usage and expiry time, one row as soon as both
// answers for the key are in; then closes the session and enables "Load".
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Failure.h"
#include "base/Utf.h"
#include "browser/FailureText.h"
#include "browser/Form1.h"
#include "browser/KeyOrder.h"
#include "browser/KeyRow.h"
#include "browser/RedisKey.h"
#include "browser/SizeText.h"
#include "platform/Culture.h"
#include "redis/RedisErrors.h"
#include "redis/ServerSession.h"
#include "toolkit/Dispatcher.h"
#include "toolkit/MessageBox.h"

namespace browser {
namespace {

constexpr int kPageSize = 250;

// Closes the session on every way out of the part of the run that uses it,
// before any message is shown.
class ClosingAtEnd {
public:
    explicit ClosingAtEnd(redis::ServerSession& session) : session_(session) {}
    ~ClosingAtEnd() { session_.Close(); }
    ClosingAtEnd(const ClosingAtEnd&) = delete;
    ClosingAtEnd& operator=(const ClosingAtEnd&) = delete;

private:
    redis::ServerSession& session_;
};

// Reads the whole sequence and releases it: ordering needs every key.
std::vector<redis::Bytes> AllKeys(redis::KeySequence sequence) {
    std::vector<redis::Bytes> keys;
    while (std::optional<redis::Bytes> key = sequence.Next()) keys.push_back(std::move(*key));
    return keys;
}

// The three handlers of a listing, tried in this order.
std::u16string MessageFor(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const redis::ServerConnectionError&) {
        return u"Error in server connection, check the exception message:\n " + FullTextOf(failure);
    } catch (const base::TimeoutError&) {
        return kTimeoutText;
    } catch (...) {
        return FullTextOf(failure);
    }
}

}  // namespace

toolkit::Task Form1::BtnConnect_Click() {
    // A press supersedes the runs before it: they add no more rows, show no
    // message and close their sessions when they next resume.
    const std::uint64_t run = ++newestConnectRun_;
    toolkit::GridModel& table = dataGridView1.Model();
    table.ClearRows();
    if (TxtRedisServer.Text().empty()) {
        toolkit::ShowMessageBox(u"Set the server address", kMessageCaption);
        co_return;
    }

    std::exception_ptr failure;
    try {
        // The box is read at each step: the user may edit it while the session opens.
        const std::shared_ptr<redis::ServerSession> session =
            co_await redis::OpenServerSession(base::Utf16ToUtf8(TxtRedisServer.Text()), toolkit::UiExecutor());
        const ClosingAtEnd closing(*session);
        if (run != newestConnectRun_) co_return;
        redis::Server server = session->SelectServer(base::Utf16ToUtf8(TxtRedisServer.Text()));
        redis::Database database = session->DefaultDatabase();
        const std::vector<redis::Bytes> keys =
            InKeyOrder(AllKeys(server.Keys(database.Number(), kPageSize)), platform::CurrentCulture());
        const platform::NumberConventions numbers = platform::CurrentCulture().Numbers();
        for (const redis::Bytes& key : keys) {
            std::u16string size = SizeText(server.Execute("MEMORY", {"USAGE", key}), numbers);
            const std::optional<redis::UtcMilliseconds> expiry = co_await database.KeyExpireTimeAsync(key);
            if (run != newestConnectRun_) co_return;
            table.AddRow(KeyRowOf(std::make_shared<const RedisKey>(key, expiry, size)));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (run != newestConnectRun_) co_return;
    if (failure) toolkit::ShowMessageBox(MessageFor(failure), kMessageCaption);
    // The box runs a message loop of its own, in which a new press may have taken over.
    if (run == newestConnectRun_ && table.RowCount() > 0) BtnLoadKey.SetEnabled(true);
}

}  // namespace browser
