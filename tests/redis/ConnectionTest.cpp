/*
 * Runs a Connection over real sockets against a ScriptedServer, whose script maps a request to an
 * Action or, with nullopt, leaves it to the server's standard answer. Opening a connection
 * performs the handshake, so the handshake tests read the server's recorded requests as soon as
 * Open returns or throws. The request tests then go through Execute, which blocks for its reply,
 * or through Send, whose completion fills an Outcome that the test thread waits on. Replies are
 * matched to requests by their order on the wire, which is why many scripts hold back, split or
 * withhold replies. Servers are declared before the connections that use them and so outlive them.
 */
#include "redis/Connection.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "posix/SocketTransport.h"
#include "redis/FailureOf.h"
#include "redis/LetterCase.h"
#include "support/redis/ScriptedServer.h"

namespace redis {
namespace {

using namespace std::chrono_literals;
using redis_test::Action;
using redis_test::ArrayOf;
using redis_test::Bulk;
using redis_test::ErrorText;
using redis_test::Request;
using redis_test::ScriptedServer;
using redis_test::SimpleText;

// Fields other than the endpoint keep their defaults, which lead to the shortest handshake with
// INFO enabled: INFO server, then PING. Tests change single fields of the result afterwards.
ConnectionSettings SettingsFor(const ScriptedServer& server) {
    ConnectionSettings settings;
    settings.endpoint = server.EndPoint();
    return settings;
}

// The relative limit becomes an absolute deadline here, so it covers connecting and the handshake
// together. The factory is a local that ends with this call, so the returned connection has to
// work without it.
std::shared_ptr<Connection> Open(const ConnectionSettings& settings, std::chrono::milliseconds within = 5s) {
    posix::SocketTransportFactory factory;
    return Connection::Open(settings, factory, Clock::now() + within);
}

// The outcome of one request sent with Send, for the test thread to wait on.
struct Outcome {
    // Must stay ahead of future: members are initialised in declaration order, and future's
    // initialiser calls get_future on this one.
    std::promise<std::pair<std::exception_ptr, Reply>> promise;
    std::future<std::pair<std::exception_ptr, Reply>> future = promise.get_future();
    // The completion keeps a pointer to this Outcome, which therefore must stay at its address
    // until the completion has run. Tests with several requests hold Outcomes by unique_ptr for
    // that reason, as a growing vector would otherwise move them. A second call would throw from
    // set_value.
    Completion Completer() {
        return [this](std::exception_ptr failure, Reply reply) { promise.set_value({failure, std::move(reply)}); };
    }
    // The reply, or the failure's kind and message.
    std::string Get() {
        // The bounded wait turns a completion that does not come into a failed comparison instead
        // of a hung test. Once a result is ready, get() uses the future up, so a further call to
        // Get is not allowed.
        if (future.wait_for(10s) != std::future_status::ready) return "(no outcome)";
        auto [failure, reply] = future.get();
        if (!failure) return reply.Describe();
        return redis_test::FailureOf([&] { std::rethrow_exception(failure); });
    }
};

TEST(ConnectionHandshake, SendsWhatTheSettingsAsk) {
    struct Case {
        const char* name;
        ConnectionSettings settings;
        std::vector<Request> expected;
    };
    // The settings build on one another by copying: user adds a name to password, and resp3 adds
    // protocol, client name and database to user. A change to an earlier one reaches the later
    // ones.
    ConnectionSettings plain;
    ConnectionSettings password;
    password.password = "s3cret";
    ConnectionSettings user = password;
    user.user = "alice";
    ConnectionSettings resp3 = user;
    resp3.resp3 = true;
    resp3.clientName = "browser";
    resp3.database = 2;
    ConnectionSettings resp3Anonymous;
    resp3Anonymous.resp3 = true;
    const std::vector<Case> cases = {
        {"defaults", plain, {{"INFO", "server"}, {"PING"}}},
        {"password", password, {{"AUTH", "s3cret"}, {"INFO", "server"}, {"PING"}}},
        {"user and password", user, {{"AUTH", "alice", "s3cret"}, {"INFO", "server"}, {"PING"}}},
        {"RESP3 with everything",
         resp3,
         {{"HELLO", "3", "AUTH", "alice", "s3cret"}, {"CLIENT", "SETNAME", "browser"}, {"SELECT", "2"}, {"PING"}}},
        {"RESP3 without credentials", resp3Anonymous, {{"HELLO", "3"}, {"PING"}}},
    };
    // A fresh server per row keeps the recorded requests apart. The RESP3 rows expect no INFO, yet
    // the same version, so there it has to be known without that command.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server;
        ConnectionSettings settings = c.settings;
        settings.endpoint = server.EndPoint();
        auto connection = Open(settings);
        // Compares the whole list, so a missing, additional or reordered handshake request fails
        // the row.
        EXPECT_EQ(server.Requests(), c.expected);
        EXPECT_EQ(connection->Version(), (ServerVersion{7, 0, 15, 0}));
    }
}

TEST(ConnectionHandshake, LearnsOrAssumesTheServerVersion) {
    // An old server answers INFO with its version.
    ScriptedServer old(
        [](const Request& r) -> std::optional<Action> { return ScriptedServer::StandardAnswer(r, "2.6.17"); });
    // The three parts of the text fill the first three fields and the fourth is 0: "2.6.17" gives
    // {2, 6, 17, 0}.
    EXPECT_EQ(Open(SettingsFor(old))->Version(), (ServerVersion{2, 6, 17, 0}));

    // A server without RESP3 refuses HELLO; the handshake goes on in RESP2.
    ScriptedServer noHello([](const Request& r) -> std::optional<Action> {
        // Only HELLO is refused. The AUTH and INFO that follow get standard answers, so the
        // fallback can complete.
        if (AsciiUpperCase(r[0]) == "HELLO") return Action::Send(ErrorText("ERR unknown command 'HELLO'"));
        return ScriptedServer::StandardAnswer(r, "5.0.7");
    });
    // A password without a user shows both spellings: HELLO names the user "default", while the
    // AUTH sent after the refusal carries the password alone. INFO is then needed because the
    // refused HELLO brought no version.
    ConnectionSettings settings = SettingsFor(noHello);
    settings.resp3 = true;
    settings.password = "pw";
    EXPECT_EQ(Open(settings)->Version(), (ServerVersion{5, 0, 7, 0}));
    EXPECT_EQ(
        noHello.Requests(),
        (std::vector<Request>{{"HELLO", "3", "AUTH", "default", "pw"}, {"AUTH", "pw"}, {"INFO", "server"}, {"PING"}}));

    // INFO disabled: no INFO goes out and the assumed version holds.
    ScriptedServer quiet;
    // Replaces the settings whole. Otherwise RESP3 and the password from the part above would
    // carry over and add HELLO and AUTH to the requests expected below.
    settings = SettingsFor(quiet);
    // An empty new name disables a command, here for the handshake itself as well as for callers.
    settings.commandRenames["INFO"] = "";
    settings.assumedVersion = {2, 4, 0, 0};
    EXPECT_EQ(Open(settings)->Version(), (ServerVersion{2, 4, 0, 0}));
    EXPECT_EQ(quiet.Requests(), (std::vector<Request>{{"PING"}}));
}

TEST(ConnectionHandshake, RecordsRefusedOrDemandedCredentialsAsAuthenticationFailures) {
    struct Case {
        const char* name;
        bool password;
        bool resp3;
        std::string command;  // the one that fails
        std::string error;
    };
    // The kind of failure depends on the error and the command together. An unknown HELLO makes
    // the handshake fall back to RESP2, as tested above, but a NOAUTH answer to HELLO ends it, as
    // does NOAUTH to INFO although no AUTH was sent.
    const std::vector<Case> cases = {
        {"wrong password", true, false, "AUTH", "WRONGPASS invalid username-password pair or user is disabled."},
        {"password not configured", true, false, "AUTH", "ERR AUTH <password> called without any password configured"},
        {"password demanded", false, false, "INFO", "NOAUTH Authentication required."},
        {"password demanded of HELLO", false, true, "HELLO",
         "NOAUTH HELLO must be called with the client already authenticated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server([&](const Request& r) -> std::optional<Action> {
            if (AsciiUpperCase(r[0]) == c.command) return Action::Send(ErrorText(c.error));
            return std::nullopt;
        });
        ConnectionSettings settings = SettingsFor(server);
        if (c.password) settings.password = "the-password";
        settings.resp3 = c.resp3;
        // Just AuthenticationFailure is caught, so a failure of another type leaves the test body
        // and is reported by the test framework.
        try {
            Open(settings);
            ADD_FAILURE() << "opened";
        } catch (const AuthenticationFailure& e) {
            // The message may end up in logs, so it must not contain the configured password.
            EXPECT_EQ(std::string(e.what()).find("the-password"), std::string::npos);
            // Has to be an ASSERT, because rethrowing a null exception_ptr is undefined. The inner
            // exception keeps the server's error text word for word.
            ASSERT_TRUE(e.Inner());
            try {
                std::rethrow_exception(e.Inner());
            } catch (const ServerReplyError& inner) {
                EXPECT_EQ(inner.what(), c.error);
            }
        }
    }
}

TEST(ConnectionHandshake, FailsOnARefusedDatabaseAndOnAStall) {
    ScriptedServer refusing([](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) == "SELECT") return Action::Send(ErrorText("ERR DB index is out of range"));
        return std::nullopt;
    });
    ConnectionSettings settings = SettingsFor(refusing);
    settings.database = 99;
    // The refused SELECT has to be reported as a connection error that quotes the server. The
    // AuthenticationFailure handler stands first so that such a failure cannot pass as the
    // expected one.
    try {
        Open(settings);
        ADD_FAILURE() << "opened";
    } catch (const AuthenticationFailure&) {
        ADD_FAILURE() << "not an authentication failure";
    } catch (const ServerConnectionError& e) {
        EXPECT_NE(std::string(e.what()).find("SELECT failed: ERR DB index is out of range"), std::string::npos);
    }

    // Names and versions are best effort: refusing them costs nothing.
    ScriptedServer shy([](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) == "CLIENT" || AsciiUpperCase(r[0]) == "INFO")
            return Action::Send(ErrorText("NOPERM no"));
        return std::nullopt;
    });
    settings = SettingsFor(shy);
    settings.clientName = "x";
    // With INFO refused, the version falls back to the assumed one from the settings, just as when
    // INFO is disabled.
    EXPECT_EQ(Open(settings)->Version(), settings.assumedVersion);

    // Stalls on whatever it is sent, so the first handshake request stays unanswered and the
    // deadline has to end the attempt.
    ScriptedServer stalled([](const Request&) { return std::optional(Action::Stall()); });
    // Taken before Open computes its deadline, so a wait that runs to the deadline measures at
    // least 300 ms. An earlier error, such as a refused connection, would fail the second check.
    const auto started = Clock::now();
    EXPECT_THROW(Open(SettingsFor(stalled), 300ms), ServerConnectionError);
    EXPECT_GE(Clock::now() - started, 300ms);
}

// A server that answers GET with the key's name and holds back the reply of
// any key named "slow" until the next reply goes out.
std::optional<Action> EchoKeys(const Request& r) {
    if (AsciiUpperCase(r[0]) != "GET") return std::nullopt;
    // "late" differs from the "value of ..." replies, so a reply handed to the wrong request shows
    // up in the comparison.
    if (r[1] == "slow") return Action::Hold(Bulk("late"));
    return Action::Send(Bulk("value of " + r[1]));
}

TEST(ConnectionRequests, ATimedOutRequestKeepsItsPlaceAndItsLateReplyIsDropped) {
    ScriptedServer server(EchoKeys);
    auto connection = Open(SettingsFor(server));

    // Synchronous: the waiter gives up at its time-out.
    try {
        // The server holds this reply, so the request times out on the client while its place in
        // the reply order remains taken.
        connection->Execute("GET", {"slow"}, Connection::anyDatabase, 100ms);
        ADD_FAILURE() << "answered";
    } catch (const ServerTimeoutError& e) {
        EXPECT_NE(std::string(e.what()).find("GET"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("100 ms"), std::string::npos);
    }
    // The late reply now arrives first, and must not be taken for this one's.
    EXPECT_EQ(connection->Execute("GET", {"a"}, Connection::anyDatabase, 5s), Reply::BulkString("value of a"));

    // Awaited: the periodic check fails it once its time-out has passed.
    Outcome slow, next;
    connection->Send("GET", {"slow"}, Connection::anyDatabase, 50ms, slow.Completer());
    // The caller supplies the time, so the test can choose both sides of the 50 ms limit without
    // sleeping.
    connection->FailOverdue(Clock::now());  // not yet overdue
    // A zero wait polls the future and shows that the check before it left the request pending.
    EXPECT_EQ(slow.future.wait_for(0s), std::future_status::timeout);
    // The request was sent before this moment, so 51 ms from now is surely past its limit of 50
    // ms.
    connection->FailOverdue(Clock::now() + 51ms);
    EXPECT_EQ(slow.Get(),
              "ServerTimeoutError: No reply to GET from 127.0.0.1:" + std::to_string(server.Port()) + " within 50 ms");
    // The same shift is possible here: this request releases "late" for the failed one, and must
    // itself get "value of b".
    connection->Send("GET", {"b"}, Connection::anyDatabase, 5s, next.Completer());
    EXPECT_EQ(next.Get(), "BulkString: value of b");
}

TEST(ConnectionRequests, ErrorRepliesAndUnexpectedTypesComeBackAsReplies) {
    // Execute hands an error reply back as a value instead of throwing. The array given to
    // PEXPIRETIME, a command that normally yields an integer, shows that reply types are not
    // checked against the command.
    ScriptedServer server([](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) == "LPUSH")
            return Action::Send(ErrorText("WRONGTYPE Operation against a key holding the wrong kind of value"));
        if (AsciiUpperCase(r[0]) == "PEXPIRETIME") return Action::Send(ArrayOf({Bulk("x")}));
        return std::nullopt;
    });
    auto connection = Open(SettingsFor(server));
    EXPECT_EQ(connection->Execute("LPUSH", {"k", "v"}, Connection::anyDatabase, 5s),
              Reply::Error("WRONGTYPE Operation against a key holding the wrong kind of value"));
    EXPECT_EQ(connection->Execute("PEXPIRETIME", {"k"}, Connection::anyDatabase, 5s).Type(), ReplyType::Array);
}

TEST(ConnectionRequests, RepliesSplitByteByByteOrCoalescedReachTheirRequests) {
    ScriptedServer server([](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) != "GET") return std::nullopt;
        // Reached for GET alone, since other requests return above; their arguments, such as
        // INFO's "server", are not numbers and would make stoi throw.
        const int n = std::stoi(r[1]);
        // The replies to 3, 6 and 9 wait for those to 4, 7 and 10, so a whole reply arrives along
        // with the start of a split one. The count must not end on a multiple of 3, or the last
        // reply would stay held.
        if (n % 3 == 0) return Action::Hold(Bulk("v" + r[1]));  // goes out with the next one
        return Action::Split(ArrayOf({Bulk("v" + r[1]), redis_test::Integer(n)}), 1);
    });
    auto connection = Open(SettingsFor(server));
    std::vector<std::unique_ptr<Outcome>> outcomes;
    // Sends the ten requests before waiting on one, so several are pending while the pieces
    // arrive.
    for (int i = 1; i <= 10; ++i) {
        outcomes.push_back(std::make_unique<Outcome>());
        connection->Send("GET", {std::to_string(i)}, Connection::anyDatabase, 10s, outcomes.back()->Completer());
    }
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcomes[i - 1]->Get(), i % 3 == 0 ? "BulkString: v" + std::to_string(i) : "Array: 2 elements");
    }
}

TEST(ConnectionRequests, ALostConnectionFailsEveryPendingRequest) {
    // "$10" announces ten bytes but three follow, so the first ending cuts a bulk string short.
    // The second closes the connection with no part of a reply outstanding. In the third, "?" does
    // not begin a RESP reply.
    const std::vector<std::pair<const char*, std::string>> endings = {
        {"dropped mid-reply", "$10\r\nabc"},
        {"dropped between replies", ""},
        {"malformed reply", "?\r\n"},
    };
    for (const auto& [name, bytes] : endings) {
        SCOPED_TRACE(name);
        ScriptedServer server([&bytes](const Request& r) -> std::optional<Action> {
            if (AsciiUpperCase(r[0]) != "GET") return std::nullopt;
            // The malformed bytes are sent without dropping the connection, so the client has to
            // give it up by itself. The other endings close it from the server's side.
            if (r[1] == "last") return bytes == "?\r\n" ? Action::Send(bytes) : Action::Drop(bytes);
            // Leaves "one" and "two" unanswered, so they are still pending when "last" brings the
            // connection down.
            return Action::Stall();
        });
        auto connection = Open(SettingsFor(server));
        std::vector<std::unique_ptr<Outcome>> outcomes;
        for (const char* key : {"one", "two", "last"}) {
            outcomes.push_back(std::make_unique<Outcome>());
            connection->Send("GET", {key}, Connection::anyDatabase, 10s, outcomes.back()->Completer());
        }
        for (auto& outcome : outcomes) {
            const std::string got = outcome->Get();
            // Searching backwards from position 0 makes this a prefix test. The port is left out
            // because it differs per server.
            EXPECT_EQ(got.rfind("ServerConnectionError: The connection to 127.0.0.1:", 0), 0u) << got;
            EXPECT_NE(got.find("was lost"), std::string::npos) << got;
        }
        // Asked right after the last completion arrived, so the connection must already count as
        // lost when it fails its requests.
        EXPECT_FALSE(connection->IsConnected());
        try {
            connection->Execute("GET", {"after"}, Connection::anyDatabase, 5s);
            ADD_FAILURE() << "sent";
        } catch (const ServerConnectionError& e) {
            // The wording lets a caller tell this case, where the command cannot have run, from a
            // request that was pending at the loss and may have run.
            EXPECT_NE(std::string(e.what()).find("GET was not sent"), std::string::npos) << e.what();
        }
    }
}

TEST(ConnectionRequests, ShutdownFailsAWaitingRequestAtOnce) {
    ScriptedServer server([](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) == "GET") return Action::Stall();
        return std::nullopt;
    });
    auto connection = Open(SettingsFor(server));
    // The async policy is needed: a deferred task would not start until get(), and nothing would
    // be waiting when Shutdown is called.
    auto waiting = std::async(std::launch::async, [&] {
        try {
            connection->Execute("GET", {"k"}, Connection::anyDatabase, 30s);
            return std::string("answered");
        } catch (const ServerConnectionError& e) {
            return std::string(e.what());
        }
    });
    // Makes sure the request has reached the server. Without it Shutdown could come before the
    // send, and the failure would be a different one.
    ASSERT_TRUE(server.WaitForRequests("GET", 1));
    connection->Shutdown();
    // Five seconds is far below the request's own 30, so being ready shows that Shutdown woke the
    // waiter. If this fails, the future's destructor still blocks until Execute ends.
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), "The connection to 127.0.0.1:" + std::to_string(server.Port()) + " was closed");
}

TEST(ConnectionRequests, ADisabledCommandFailsBeforeAnythingIsSent) {
    ScriptedServer server;
    ConnectionSettings settings = SettingsFor(server);
    settings.commandRenames["FLUSHALL"] = "";
    settings.commandRenames["GET"] = "FETCH";
    auto connection = Open(settings);
    // The setting says "FLUSHALL" and the query "flushall": renames are looked up without regard
    // to case.
    EXPECT_FALSE(connection->IsAvailable("flushall"));
    // The refusal leaves the connection usable, as the renamed command sent after it shows.
    EXPECT_THROW(connection->Execute("flushall", {}, Connection::anyDatabase, 5s), ConfigurationError);
    EXPECT_TRUE(server.Requests("FLUSHALL").empty());
    // A renamed command goes out under its new name.
    connection->Execute("get", {"k"}, Connection::anyDatabase, 5s);
    EXPECT_EQ(server.Requests("FETCH"), (std::vector<Request>{{"FETCH", "k"}}));
}

TEST(ConnectionRequests, SwitchesDatabasesOnlyWhenARequestNeedsIt) {
    ScriptedServer server([](const Request& r) -> std::optional<Action> {
        if (AsciiUpperCase(r[0]) == "SELECT" && r[1] == "7")
            return Action::Send(ErrorText("ERR DB index is out of range"));
        if (AsciiUpperCase(r[0]) == "GET") return Action::Send(Bulk(r[1]));
        return std::nullopt;
    });
    ConnectionSettings settings = SettingsFor(server);
    settings.database = 2;
    auto connection = Open(settings);
    // The handshake selected database 2, so this needs no switch. The next request selects 3, the
    // one after finds 3 in place, and anyDatabase accepts whatever is current. That makes one
    // SELECT for four requests.
    connection->Execute("GET", {"a"}, 2, 5s);
    connection->Execute("GET", {"b"}, 3, 5s);
    connection->Execute("GET", {"c"}, 3, 5s);
    connection->Execute("GET", {"d"}, Connection::anyDatabase, 5s);
    std::vector<Request> seen = server.Requests();
    seen.erase(seen.begin(), seen.begin() + 3);  // SELECT 2, INFO and PING of the handshake
    EXPECT_EQ(seen, (std::vector<Request>{{"GET", "a"}, {"SELECT", "3"}, {"GET", "b"}, {"GET", "c"}, {"GET", "d"}}));

    // A refused switch ends the connection rather than run a request on the wrong database.
    EXPECT_THROW(connection->Execute("GET", {"e"}, 7, 5s), ServerConnectionError);
    EXPECT_FALSE(connection->IsConnected());
}

TEST(ConnectionRequests, TheLastOwnerMayLetGoInsideACompletion) {
    ScriptedServer server;
    auto connection = Open(SettingsFor(server));
    std::promise<void> released;
    // Send is called through this pointer because the completion may reset owner on another thread
    // while the call is still under way.
    auto* raw = connection.get();
    std::shared_ptr<Connection> owner = std::move(connection);
    raw->Send("PING", {}, Connection::anyDatabase, 5s, [&owner, &released](std::exception_ptr, Reply) {
        // Drops the test's sole reference. If the destructor runs here, it is on the thread that
        // is calling the completion, so it must not wait for that thread to finish.
        owner.reset();  // runs on the reader thread
        released.set_value();
    });
    // The promise is set after the reset, so a ready future proves that the release returned
    // without a deadlock. It also orders the reset before the read of owner below.
    EXPECT_EQ(released.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(owner, nullptr);
}

}  // namespace
}  // namespace redis
