// "Connect": lists every key of the server named in the address box, in key
// order, with its memory usage and expiry time, one row as soon as both
// answers for the key are in; then closes the session and enables "Load".
// Every answer is awaited: between two of them the UI thread is free.
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Failure.h"
#include "base/Utf.h"
#include "browser/EnumeratedKeys.h"
#include "browser/FailureText.h"
#include "browser/Form1.h"
#include "browser/KeyOrdering.h"
#include "browser/KeyRow.h"
#include "browser/RedisKey.h"
#include "browser/SizeText.h"
#include "platform/Culture.h"
#include "redis/RedisErrors.h"
#include "redis/ServerSession.h"
#include "toolkit/Dispatcher.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Parallel.h"

namespace browser {
namespace {

constexpr int kPageSize = 250;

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

toolkit::FireAndForget Form1::BtnConnect_Click() {
    // A press supersedes the runs before it: they add no more rows, show no
    // message and close their sessions when they next resume. Neither they nor
    // this one touch the panel once it is disposed: after each wait the run
    // asks its own hold on the panel's bookkeeping, never the panel itself.
    const std::shared_ptr<Runs> runs = runs_;
    const std::uint64_t run = ++runs->newestConnect;
    const auto current = [&runs, run] { return !runs->disposed && runs->newestConnect == run; };
    toolkit::GridModel& table = dataGridView1.Model();
    table.ClearRows();
    if (TxtRedisServer.Text().empty()) {
        toolkit::ShowMessageBox(u"Set the server address", kMessageCaption);
        co_return;
    }

    // The text the session opens with, whose secrets no message may show.
    const std::u16string address = TxtRedisServer.Text();
    std::exception_ptr failure;
    try {
        // The box is read at each step: the user may edit it while the session opens.
        // The run's only hold on its session: the session closes as this
        // block is left, whichever way, before any message is shown.
        redis::Async<std::shared_ptr<redis::ServerSession>> opening =
            redis::OpenServerSession(base::Utf16ToUtf8(address), toolkit::UiExecutor());
        const std::shared_ptr<redis::ServerSession> session = co_await opening;
        if (!current()) co_return;
        redis::Server server = session->SelectServer(base::Utf16ToUtf8(TxtRedisServer.Text()));
        redis::Database database = session->DefaultDatabase();
        // The keys are ordered off this thread, the sort keys of each page's
        // keys made while the next page is on its way.
        EnumeratedKeys enumerated;
        KeyOrdering ordering(platform::CurrentCulture(), toolkit::WorkerThreads());
        {
            redis::KeySequence sequence = server.Keys(database.Number(), kPageSize);
            for (;;) {
                redis::Async<std::optional<redis::KeyPage>> next = sequence.NextPage();
                const std::optional<redis::KeyPage> page = co_await next;
                if (!current()) co_return;
                if (!page) break;
                enumerated.Add(*page);
                ordering.Add(enumerated);
            }
        }
        redis::Async<OrderedKeys> ordered = ordering.Finish(std::move(enumerated), toolkit::UiExecutor());
        const OrderedKeys keys = co_await ordered;
        if (!current()) co_return;
        const platform::NumberConventions numbers = platform::CurrentCulture().Numbers();
        for (const redis::Bytes& key : keys) {
            redis::Async<redis::Reply> usage = server.ExecuteAsync("MEMORY", {"USAGE", key});
            const redis::Reply reply = co_await usage;
            if (!current()) co_return;
            const std::u16string size = SizeText(reply, numbers);
            redis::Async<std::optional<redis::UtcMilliseconds>> expiring = database.KeyExpireTimeAsync(key);
            const std::optional<redis::UtcMilliseconds> expiry = co_await expiring;
            if (!current()) co_return;
            table.AddRow(KeyRowOf(std::make_shared<const RedisKey>(key, expiry, size)));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current()) co_return;
    if (failure) toolkit::ShowMessageBox(WithoutSecrets(MessageFor(failure), address), kMessageCaption);
    // The box runs a message loop of its own, in which a new press may have
    // taken over or the panel gone.
    if (current() && table.RowCount() > 0) BtnLoadKey.SetEnabled(true);
}

}  // namespace browser
