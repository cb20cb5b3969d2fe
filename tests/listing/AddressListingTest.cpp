// "Connect" and then "Load" with every kind of address the box can hold:
// options and a password, another database, a blank in front, TLS, sentinels
// and HTTP tunnels, against real servers of the test's own; and the messages
// of the addresses that cannot work.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "listing/ListingWorld.h"
#include "loading/EditorDocuments.h"
#include "posix/IcuCodePages.h"
#include "posix/OpenSslTls.h"
#include "support/net/ConnectProxy.h"
#include "support/net/TestPki.h"
#include "support/redis/RedisProcess.h"
#include "support/redis/ScriptedServer.h"

namespace listing_test {
namespace {

using browser::Form1;
using redis_test::RedisProcess;

const std::string kPassword = "list-pw";
const std::string kProxyCredentials = "proxy-user:proxy-secret";

class AddressListing : public ListingTest {
protected:
    AddressListing() {
        pki.TrustOnly(pki.Pem("trusted"));
        full.Greet(redis_test::Action::Drop(redis_test::ErrorText("ERR max number of clients reached")));
        open.Command({"SET", "zero:" + std::to_string(open.Port()), "in zero"});
        for (const RedisProcess* server : {&plain, &tls}) {
            server->Pipeline({{"SET", "zero:" + std::to_string(server->Port()), "in zero"},
                              {"SELECT", "3"},
                              {"SET", "three", "in three"}},
                             kPassword);
        }
    }

    std::string Port(const RedisProcess& server) const { return std::to_string(server.Port()); }

    // A fresh panel, the address typed and "Connect" pressed; the listing is
    // over once it has enabled "Load" or shown a box.
    void List(const std::string& address) {
        panel = std::make_unique<Form1>(0, u"Redis.dll", nullptr);
        shownBefore_ = dialogs.shown.size();
        PressConnect(base::Utf8ToUtf16(address));
        RunUntil([&] { return panel->BtnLoadKey.Enabled() || dialogs.shown.size() > shownBefore_; });
    }
    // "Load" on the row the listing selected: the text of the new document.
    std::string LoadSelected() {
        const std::size_t before = documents.documents.size();
        ui.Click(panel->BtnLoadKey);
        RunUntil([&] {
            return dialogs.shown.size() > shownBefore_ ||
                   (documents.documents.size() > before && documents.documents.back().insertions > 0);
        });
        if (dialogs.shown.size() > shownBefore_) return "(box) " + base::Utf16ToUtf8(dialogs.shown.back().text);
        return documents.documents.back().bytes;
    }
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (const std::u16string& key : Column(Form1::Key)) keys.push_back(base::Utf16ToUtf8(key));
        return keys;
    }
    std::string Box() {
        return dialogs.shown.size() > shownBefore_ ? base::Utf16ToUtf8(dialogs.shown.back().text) : "(no box)";
    }

    net_test::TestPki pki;
    RedisProcess open;
    RedisProcess plain{{"--requirepass", kPassword}};
    RedisProcess tls{{"--requirepass", kPassword}, pki.ServerFiles()};
    RedisProcess sentinel{redis_test::SentinelOf{plain.Port(), "mymaster", kPassword}};
    net_test::ConnectProxy proxy;
    net_test::ConnectProxy guardedProxy{{.credentials = kProxyCredentials}};
    net_test::ConnectProxy forbiddingProxy{{.refusal = "HTTP/1.1 403 Forbidden"}};
    redis_test::ScriptedServer full;  // turns every connection away

    posix::OpenSslTlsProvider tlsProvider;
    platform::ScopedService<redis::TlsProvider> tlsService{tlsProvider};
    posix::IcuCodePages codePages{1252};
    platform::ScopedService<platform::CodePages> codePageService{codePages};
    loading_test::EditorDocuments documents{editor};

private:
    std::size_t shownBefore_ = 0;
};

TEST_F(AddressListing, ListsAndLoadsFromTheServerTheAddressNames) {
    const std::string password = ",password=" + kPassword;
    const std::string zero = "zero:" + Port(plain), tlsZero = "zero:" + Port(tls);
    struct Case {
        std::string address;
        std::string key;    // the one key listed
        std::string value;  // what "Load" opens
    };
    const std::vector<Case> cases = {
        {"127.0.0.1:" + Port(plain) + password, zero, "in zero"},
        {"localhost:" + Port(plain) + ",name=corvane,abortConnect=false" + password, zero, "in zero"},
        {" 127.0.0.1:" + Port(plain) + ",connectTimeout=5000" + password, zero, "in zero"},
        {"127.0.0.1:" + Port(plain) + ",defaultDatabase=3" + password, "three", "in three"},
        {"127.0.0.1:" + Port(plain) + ",protocol=3,defaultDatabase=3" + password, "three", "in three"},
        {"127.0.0.1:" + Port(sentinel) + ",serviceName=mymaster" + password, zero, "in zero"},
        {"127.0.0.1:" + Port(sentinel) + ",serviceName=mymaster,defaultDatabase=3" + password, "three", "in three"},
        {"127.0.0.1:" + Port(plain) + ",tunnel=" + proxy.Address() + password, zero, "in zero"},
        {"127.0.0.1:" + Port(plain) + ",tunnel=http://" + kProxyCredentials +
             "@127.0.0.1:" + std::to_string(guardedProxy.Port()) + password,
         zero, "in zero"},
        {"127.0.0.1:" + Port(tls) + ",ssl=true" + password, tlsZero, "in zero"},
        {"localhost:" + Port(tls) + ",ssl=true,defaultDatabase=3" + password, "three", "in three"},
        {"localhost:" + Port(tls) + ",ssl=true,tunnel=" + proxy.Address() + password, tlsZero, "in zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        List(c.address);
        EXPECT_EQ(Box(), "(no box)");
        EXPECT_EQ(Keys(), (std::vector<std::string>{c.key}));
        EXPECT_EQ(LoadSelected(), c.value);
    }
}

TEST_F(AddressListing, AddressesThatCannotWorkSayWhy) {
    const std::string password = ",password=" + kPassword;
    const std::string plainAddress = "127.0.0.1:" + Port(plain), tlsAddress = "127.0.0.1:" + Port(tls);
    const std::string connection =
        "Error in server connection, check the exception message:\n ServerConnectionError: It was not possible to "
        "connect to the redis server(s). ";
    const std::string authentication =
        connection +
        "There was an authentication failure; check that passwords (or client certificates) are configured "
        "correctly: ";
    const std::string unreachable =
        connection +
        "Connecting is not possible right now; with abortConnect=false the client would go on retrying "
        "until it can connect. ";
    struct Case {
        std::string address;
        std::string trust = "trusted";
        std::string box;
    };
    const std::vector<Case> cases = {
        {.address = plainAddress + ",password=not-it",
         .box = authentication + "(ServerReplyError) WRONGPASS invalid username-password pair or user is disabled. " +
                plainAddress + ": the server refused the connection's credentials"},
        {.address = "127.0.0.1:" + std::to_string(full.Port()) + password,
         .box = unreachable + "127.0.0.1:" + std::to_string(full.Port()) +
                ": the server refused the connection: ERR max number of clients reached"},
        {.address = plainAddress + ",localhost:" + Port(plain) + password,
         .box = "ConfigurationError: The specified host and port could not be parsed: " + plainAddress +
                ",localhost:" + Port(plain) + ",password=*****"},
        {.address = tlsAddress + ",ssl=true" + password,
         .trust = "other-ca",
         .box = authentication + "(TlsError) " + tlsAddress +
                ": the server's certificate is not trusted: no authority that this system trusts issued it "
                "(self-signed certificate in certificate chain)"},
        {.address = tlsAddress + ",ssl=true,sslHost=other.example" + password,
         .box = authentication + "(TlsError) " + tlsAddress +
                ": the server's certificate is not for 'other.example' (name mismatch)"},
        {.address = "127.0.0.1:" + Port(sentinel) + ",serviceName=nosuch" + password,
         .box = unreachable + "No sentinel gave a usable primary for the service 'nosuch': 127.0.0.1:" +
                Port(sentinel) + ": the sentinel does not know the service 'nosuch'"},
        {.address = plainAddress + ",tunnel=http://127.0.0.1:" + std::to_string(forbiddingProxy.Port()) + password,
         .box = unreachable + plainAddress + ": the HTTP proxy 127.0.0.1:" + std::to_string(forbiddingProxy.Port()) +
                " refused the tunnel: HTTP/1.1 403 Forbidden"},
        {.address = plainAddress + ",tunnel=http://proxy-user:wrong-proxy-secret@127.0.0.1:" +
                    std::to_string(guardedProxy.Port()) + password,
         .box = unreachable + plainAddress + ": the HTTP proxy 127.0.0.1:" + std::to_string(guardedProxy.Port()) +
                " refused the tunnel: HTTP/1.1 407 Proxy Authentication Required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        pki.TrustOnly(pki.Pem(c.trust));
        List(c.address);
        EXPECT_EQ(Box(), c.box);
        EXPECT_EQ(Box().find("secret"), std::string::npos);
        EXPECT_EQ(Table().RowCount(), 0u);
        EXPECT_FALSE(panel->BtnLoadKey.Enabled());
    }
}

// The address examples of the README: the indented lines after "For example:".
std::vector<std::string> ReadmeAddresses() {
    std::ifstream readme(CORVANE_README);
    std::vector<std::string> addresses;
    bool inExamples = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.ends_with("For example:")) {
            inExamples = true;
        } else if (inExamples && line.starts_with("    ")) {
            addresses.push_back(line.substr(4));
        } else if (inExamples && !line.empty()) {
            break;
        }
    }
    return addresses;
}

TEST_F(AddressListing, EveryAddressTheReadmeShowsListsAndLoads) {
    // The README's hosts, ports and password stand for this test's servers.
    const std::vector<std::pair<std::string, std::string>> standIns = {
        {"127.0.0.1:6379", "127.0.0.1:" + Port(open)}, {"myhost:6379", "127.0.0.1:" + Port(plain)},
        {"myhost:6380", "localhost:" + Port(tls)},     {"sentinel1:26379", "127.0.0.1:" + Port(sentinel)},
        {"http://proxy:3128", proxy.Address()},        {"s3cret", kPassword},
    };
    const std::vector<std::string> examples = ReadmeAddresses();
    ASSERT_GE(examples.size(), 5u) << "the README's examples were not found";
    for (const std::string& example : examples) {
        SCOPED_TRACE(example);
        std::string address = example;
        for (const auto& [shown, real] : standIns)
            for (std::size_t at; (at = address.find(shown)) != std::string::npos;)
                address.replace(at, shown.size(), real);
        ASSERT_EQ(address.find_first_of("<>"), std::string::npos);
        // What the address lists: the one key of its database on the server it reaches.
        std::string key;
        if (address.find("defaultDatabase=3") != std::string::npos) {
            key = "three";
        } else if (address.find("127.0.0.1:" + Port(open)) == 0) {
            key = "zero:" + Port(open);
        } else if (address.find(Port(tls)) != std::string::npos) {
            key = "zero:" + Port(tls);
        } else {
            key = "zero:" + Port(plain);  // directly, through the proxy, or the primary the sentinel names
        }
        List(address);
        EXPECT_EQ(Box(), "(no box)");
        EXPECT_EQ(Keys(), (std::vector<std::string>{key}));
        EXPECT_EQ(LoadSelected(), key == "three" ? "in three" : "in zero");
    }
}

}  // namespace
}  // namespace listing_test
