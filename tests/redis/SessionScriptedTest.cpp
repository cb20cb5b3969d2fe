// Sessions against the scripted server, for what a real server will not do on demand.
#include <gtest/gtest.h>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <future>
#include <map>
#include <thread>

#include "redis/LetterCase.h"
#include "redis/SessionTesting.h"
#include "support/redis/ScriptedServer.h"

namespace redis {
namespace {

using namespace std::chrono_literals;
using redis_test::Action;
using redis_test::ArrayOf;
using redis_test::Bulk;
using redis_test::ErrorText;
using redis_test::FailureOf;
using redis_test::OpenSession;
using redis_test::Request;
using redis_test::ScriptedServer;

std::vector<Bytes> AllKeys(Server server) {
    auto sequence = server.Keys(0, 250);
    return redis_test::AllKeys(sequence);
}

std::vector<Bytes> KeysOf(const KeyPage& page) { return std::vector<Bytes>(page.begin(), page.end()); }

// A SCAN reply: the next cursor and a page of keys.
std::string Page(const std::string& cursor, const std::vector<std::string>& keys) {
    std::vector<std::string> encoded;
    for (const auto& key : keys) encoded.push_back(Bulk(key));
    return ArrayOf({Bulk(cursor), ArrayOf(encoded)});
}

using SessionScripted = redis_test::SessionTest;

TEST_F(SessionScripted, ScansPageByPageOneAheadKeepingOrderAndDuplicates) {
    const std::map<std::string, std::string> pages = {
        {"0", Page("17", {"a", "b", "a"})},
        {"17", Page("42", {"c"})},
        {"42", Page("0", {"d", "a"})},
    };
    ScriptedServer server([&](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) == "SCAN") return Action::Send(pages.at(r[1]));
        return std::nullopt;
    });
    auto session = OpenSession(server.Address());
    auto keys = session->SelectServer(server.Address()).Keys(0, 250);
    ASSERT_TRUE(server.WaitForRequests("SCAN", 1));
    // A page that nobody has asked for yet is kept, and nothing more is asked
    // meanwhile: never more than one page ahead of the reader.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.Requests("SCAN").size(), 1u);
    EXPECT_EQ(KeysOf(*keys.NextPage().Get()), (std::vector<Bytes>{"a", "b", "a"}));
    // Taken: its successor is asked for before the keys are read on.
    ASSERT_TRUE(server.WaitForRequests("SCAN", 2));
    EXPECT_EQ(server.Requests("SCAN").size(), 2u);
    EXPECT_EQ(redis_test::AllKeys(keys), (std::vector<Bytes>{"c", "d", "a"}));
    EXPECT_EQ(keys.NextPage().Get(), std::nullopt);
    EXPECT_EQ(server.Requests("SCAN"),
              (std::vector<Request>{
                  {"SCAN", "0", "COUNT", "250"}, {"SCAN", "17", "COUNT", "250"}, {"SCAN", "42", "COUNT", "250"}}));
}

TEST_F(SessionScripted, ListsWithKeysWhereScanIsMissingOrDisabled) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2.6.17", ""},
        {"7.0.15", ",$SCAN="},
    };
    for (const auto& [version, options] : cases) {
        SCOPED_TRACE(version + options);
        ScriptedServer server([&version](const Request& r) -> std::optional<Action> {
            if (AsciiUpperCase(r[0]) == "KEYS") return Action::Send(ArrayOf({Bulk("x"), Bulk("y"), Bulk("x")}));
            return ScriptedServer::StandardAnswer(r, version);
        });
        auto session = OpenSession(server.Address() + options);
        EXPECT_EQ(AllKeys(session->SelectServer(server.Address())), (std::vector<Bytes>{"x", "y", "x"}));
        EXPECT_EQ(server.Requests("KEYS"), (std::vector<Request>{{"KEYS", "*"}}));
        EXPECT_TRUE(server.Requests("SCAN").empty());
    }
    // With both disabled nothing can list the keys, and nothing is sent.
    ScriptedServer server;
    auto session = OpenSession(server.Address() + ",$SCAN=,$KEYS=");
    EXPECT_THROW(session->SelectServer(server.Address()).Keys(0, 250), ConfigurationError);
    EXPECT_TRUE(server.Requests("KEYS").empty());
}

TEST_F(SessionScripted, AnAwaitedRequestTimesOutAndItsLateReplyIsDropped) {
    ScriptedServer server([](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) == "PEXPIRETIME")
            return Action::Hold(redis_test::Integer(5));  // late: goes out with the next
        if (AsciiUpperCase(r[0]) == "GET") return Action::Send(Bulk("value of " + r[1]));
        return std::nullopt;
    });
    auto session = OpenSession(server.Address() + ",asyncTimeout=200");
    auto db = session->DefaultDatabase();
    const std::string failure = FailureOf([&] { db.KeyExpireTimeAsync("slow").Get(); });
    EXPECT_EQ(failure, "ServerTimeoutError: No reply to PEXPIRETIME from " + server.Address() + " within 200 ms");
    EXPECT_EQ(db.StringGetAsync("k").Get(), "value of k");
}

TEST_F(SessionScripted, RepliesBecomeResultsOrTheRightFailures) {
    struct Case {
        const char* command;
        std::string reply;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {"PEXPIRETIME", ":-1\r\n", "none"},
        {"PEXPIRETIME", ":-2\r\n", "none"},
        {"PEXPIRETIME", "$-1\r\n", "none"},
        {"PEXPIRETIME", "_\r\n", "none"},
        {"PEXPIRETIME", ":0\r\n", "0"},
        {"PEXPIRETIME", ":1700000000123\r\n", "1700000000123"},
        {"PEXPIRETIME", "-ERR unknown command 'PEXPIRETIME'\r\n",
         "ServerReplyError: ERR unknown command 'PEXPIRETIME'"},
        {"PEXPIRETIME", "+OK\r\n", "ServerConnectionError: Unexpected response to PEXPIRETIME k: SimpleString: OK"},
        {"PEXPIRETIME", "$2\r\n12\r\n", "ServerConnectionError: Unexpected response to PEXPIRETIME k: BulkString: 12"},
        {"PEXPIRETIME", "*1\r\n:1\r\n",
         "ServerConnectionError: Unexpected response to PEXPIRETIME k: Array: 1 element"},
        {"GET", "$0\r\n\r\n", "value "},
        {"GET", "$-1\r\n", "none"},
        {"GET", ":5\r\n", "ServerConnectionError: Unexpected response to GET k: Integer: 5"},
        {"GET", "-WRONGTYPE Operation against a key holding the wrong kind of value\r\n",
         "ServerReplyError: WRONGTYPE Operation against a key holding the wrong kind of value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.reply);
        ScriptedServer server([&c](const Request& r) -> std::optional<Action> {
            if (AsciiUpperCase(r[0]) == c.command) return Action::Send(c.reply);
            return std::nullopt;
        });
        auto session = OpenSession(server.Address());
        auto db = session->DefaultDatabase();
        std::string outcome;
        const std::string failure = FailureOf([&] {
            if (std::string(c.command) == "GET") {
                const auto value = db.StringGetAsync("k").Get();
                outcome = value ? "value " + *value : "none";
            } else {
                const auto expiry = db.KeyExpireTimeAsync("k").Get();
                outcome = expiry ? std::to_string(expiry->time_since_epoch().count()) : "none";
            }
        });
        EXPECT_EQ(failure == "(none)" ? outcome : failure, c.outcome);
    }
}

TEST_F(SessionScripted, ANullKeyIsRefusedBeforeSending) {
    ScriptedServer server;
    auto session = OpenSession(server.Address());
    auto db = session->DefaultDatabase();
    EXPECT_EQ(FailureOf([&] { db.KeyExpireTimeAsync(std::nullopt); }),
              "ArgumentError: A null key is not valid in this context");
    EXPECT_EQ(FailureOf([&] { db.StringGetAsync(std::nullopt); }),
              "ArgumentError: A null key is not valid in this context");
    session->Close();
    EXPECT_TRUE(server.Requests("PEXPIRETIME").empty());
    EXPECT_TRUE(server.Requests("GET").empty());
}

TEST_F(SessionScripted, ADroppedConnectionFailsEveryPendingRequest) {
    ScriptedServer server([](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) != "GET" && AsciiUpperCase(r[0]) != "PEXPIRETIME") return std::nullopt;
        return r[1] == "last" ? Action::Drop("$5\r\nab") : Action::Stall();
    });
    auto session = OpenSession(server.Address());
    auto db = session->DefaultDatabase();
    auto first = db.StringGetAsync("one");
    auto second = db.KeyExpireTimeAsync("two");
    auto last = db.StringGetAsync("last");
    for (const std::string& failure :
         {FailureOf([&] { first.Get(); }), FailureOf([&] { second.Get(); }), FailureOf([&] { last.Get(); })}) {
        EXPECT_EQ(failure,
                  "ServerConnectionError: The connection to " + server.Address() + " was lost: closed by the server");
    }
    EXPECT_EQ(FailureOf([&] { session->SelectServer(server.Address()).Execute("PING", {}); }),
              "ServerConnectionError: The connection to " + server.Address() +
                  " was lost: closed by the server; PING was not sent");
}

TEST_F(SessionScripted, WorksWithEveryReplySplitByteByByte) {
    ScriptedServer server([](const Request& r) -> std::optional<Action> {
        const std::string command = AsciiUpperCase(r[0]);
        if (command == "SCAN") return Action::Split(Page("0", {"k1", "k2"}));
        if (command == "GET") return Action::Split(Bulk("split value"));
        Action standard = ScriptedServer::StandardAnswer(r);
        standard.chunk = 1;
        return standard;
    });
    auto session = OpenSession(server.Address() + ",name=splitter,defaultDatabase=3");
    EXPECT_EQ(AllKeys(session->SelectServer(server.Address())), (std::vector<Bytes>{"k1", "k2"}));
    EXPECT_EQ(session->DefaultDatabase().StringGetAsync("k1").Get(), "split value");
    session->Close();
    EXPECT_TRUE(server.WaitForRequests("QUIT", 1));
}

TEST_F(SessionScripted, ProxiesOfferNeitherServerCommandsNorOtherDatabases) {
    ScriptedServer server;
    auto twem = OpenSession(server.Address() + ",proxy=twemproxy,defaultDatabase=1");
    EXPECT_EQ(FailureOf([&] { twem->SelectServer(server.Address()); }),
              "ConfigurationError: The server API is not available via Twemproxy");
    EXPECT_EQ(FailureOf([&] { twem->DefaultDatabase(); }), "ConfigurationError: Twemproxy only supports database 0");
    EXPECT_TRUE(server.Requests("SELECT").empty());  // a proxy has no databases to switch to

    auto envoy = OpenSession(server.Address() + ",proxy=Envoyproxy");
    EXPECT_EQ(envoy->DefaultDatabase().Number(), 0);
    EXPECT_EQ(FailureOf([&] { envoy->SelectServer(server.Address()); }),
              "ConfigurationError: The server API is not available via Envoyproxy");
}

TEST_F(SessionScripted, TlsWithoutTheSystemsTlsSendsNothingInPlainText) {
    ScriptedServer server;
    const std::string failure = FailureOf([&] { OpenSession(server.Address() + ",ssl=true,password=secret"); });
    EXPECT_NE(failure.find("TLS is not available on this system"), std::string::npos) << failure;
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(SessionScripted, MakesAtMostConnectRetryAttempts) {
    const std::vector<std::pair<std::string, int>> cases = {{"", 3}, {",connectRetry=1", 1}, {",connectRetry=5", 5}};
    for (const auto& [options, attempts] : cases) {
        SCOPED_TRACE(options);
        ScriptedServer server([](const Request&) { return std::optional(Action::Drop()); });
        const std::string failure = FailureOf([&] { OpenSession(server.Address() + options); });
        EXPECT_EQ(server.ConnectionsAccepted(), attempts);
        const std::string ending = server.Address() + ": the server closed the connection during the handshake";
        EXPECT_EQ(failure.substr(failure.size() - ending.size()), ending) << failure;
    }
}

TEST_F(SessionScripted, TheConnectTimeOutBoundsEveryAttemptTogether) {
    // A server that takes the connection and never answers: the handshake
    // waits out the connect time-out, leaving no time for another attempt.
    ScriptedServer server([](const Request&) { return std::optional(Action::Stall()); });
    const auto started = std::chrono::steady_clock::now();
    const std::string failure = FailureOf([&] { OpenSession(server.Address() + ",connectTimeout=2000"); });
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(failure,
              "ServerConnectionError: It was not possible to connect to the redis server(s). Connecting is "
              "not possible right now; with abortConnect=false the client would go on retrying until it "
              "can connect. " +
                  server.Address() +
                  ": the handshake did not finish within the connect "
                  "time-out");
    EXPECT_GE(waited, 2000ms);
    EXPECT_LT(waited, 20s);  // the 2000 ms applied, not the default of 30000 ms
    EXPECT_EQ(server.ConnectionsAccepted(), 1);
}

TEST_F(SessionScripted, CloseQuitsEveryEstablishedConnectionOnce) {
    ScriptedServer first, second;
    // Drops every connection at its first request: its server has no connection.
    ScriptedServer gone([](const Request&) { return std::optional(Action::Drop()); });

    auto session = OpenSession(first.Address() + "," + second.Address() + "," + gone.Address());
    auto unusable = session->SelectServer(gone.Address());
    EXPECT_EQ(FailureOf([&] { unusable.Execute("PING", {}); }),
              "ServerConnectionError: No connection to " + gone.Address() + " is available; PING was not sent");
    session->Close();
    session->Close();
    EXPECT_TRUE(first.WaitForRequests("QUIT", 1));
    EXPECT_TRUE(second.WaitForRequests("QUIT", 1));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(first.Requests("QUIT").size(), 1u);
    EXPECT_EQ(second.Requests("QUIT").size(), 1u);
    EXPECT_TRUE(gone.Requests("QUIT").empty());
}

TEST_F(SessionScripted, CloseReturnsBeforeTheQuitIsAnswered) {
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    ScriptedServer server([&](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) == "QUIT") answered.wait();
        return std::nullopt;
    });
    auto session = OpenSession(server.Address());
    std::atomic<bool> answeredBeforeClose = false;
    std::thread answering([&] {
        std::this_thread::sleep_for(1s);  // a slow server: a Close that waited would return only after this
        answeredBeforeClose = true;
        answer.set_value();
    });
    session->Close();
    EXPECT_FALSE(answeredBeforeClose);
    answering.join();
    EXPECT_TRUE(server.WaitForRequests("QUIT", 1));
}

TEST_F(SessionScripted, AConnectionThatTimedOutIsLetGoWithoutQuit) {
    ScriptedServer server([](const Request& r) -> std::optional<Action> {
        if (r[0] == "GET") return Action::Stall();
        return std::nullopt;
    });
    auto session = OpenSession(server.Address() + ",asyncTimeout=200");
    EXPECT_THROW(session->DefaultDatabase().StringGetAsync("k").Get(), ServerTimeoutError);
    session->Close();
    auto again = OpenSession(server.Address());  // a request after Close's: it would have come first
    again->Close();
    EXPECT_TRUE(server.WaitForRequests("QUIT", 1));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server.Requests("QUIT").size(), 1u);
}

// The panel's way: coroutines whose awaits resume through a queue that the
// UI thread pumps.
class PumpedQueue {
public:
    Executor AsExecutor() {
        return [this](std::function<void()> work) {
            {
                std::lock_guard lock(mutex_);
                queue_.push_back(std::move(work));
            }
            posted_.notify_one();
        };
    }
    // Runs posted work on this thread until done() holds.
    template <class Done>
    bool PumpUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            std::unique_lock lock(mutex_);
            if (!posted_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) return false;
            auto work = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            work();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

struct FireAndForget {
    struct promise_type {
        FireAndForget get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
};

TEST_F(SessionScripted, AwaitsResumeThroughTheCallersExecutor) {
    ScriptedServer server([](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) == "GET") return Action::Send(Bulk("awaited"));
        if (AsciiUpperCase(r[0]) == "PEXPIRETIME") return Action::Send(redis_test::Integer(-1));
        return std::nullopt;
    });
    PumpedQueue ui;
    const auto uiThread = std::this_thread::get_id();
    std::vector<bool> onUiThread;
    std::optional<Bytes> value;
    bool done = false;
    [](std::string address, Executor executor, std::vector<bool>& onUi, std::thread::id ui, std::optional<Bytes>& got,
       bool& finished) -> FireAndForget {
        auto session = co_await OpenServerSession(address, executor);
        onUi.push_back(std::this_thread::get_id() == ui);
        auto db = session->DefaultDatabase();
        const auto expiry = co_await db.KeyExpireTimeAsync("k");
        onUi.push_back(std::this_thread::get_id() == ui && !expiry);
        got = co_await db.StringGetAsync("k");
        onUi.push_back(std::this_thread::get_id() == ui);
        session->Close();
        finished = true;
    }(server.Address(), ui.AsExecutor(), onUiThread, uiThread, value, done);
    ASSERT_TRUE(ui.PumpUntil([&] { return done; }));
    EXPECT_EQ(onUiThread, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(value, "awaited");
}

}  // namespace
}  // namespace redis
