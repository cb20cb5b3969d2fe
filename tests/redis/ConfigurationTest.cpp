#include <gtest/gtest.h>

#include "redis/ConnectionConfiguration.h"
#include "redis/RedisErrors.h"

namespace redis {
namespace {

using Config = ConnectionConfiguration;

std::string ErrorOf(std::string_view text) {
    try {
        Config::Parse(text);
    } catch (const ConfigurationError& e) {
        return e.what();
    }
    return "(no error)";
}

Endpoint Named(std::string host, int port) { return Endpoint{EndpointKind::Name, std::move(host), port}; }

struct MessageCase {
    const char* name;
    std::string text;
    std::string message;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.text; }

class ConfigurationMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(ConfigurationMessage, IsTheKindsTextWithTheKeywordAsTyped) {
    EXPECT_EQ(ErrorOf(GetParam().text), GetParam().message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ValueKinds, ConfigurationMessage,
    testing::Values(
        MessageCase{"EmptyText", "", "is empty"},
        MessageCase{"BlanksOnly", " \t ", "is empty"},
        MessageCase{"UnicodeWhiteSpaceOnly", "\xC2\xA0\xE3\x80\x80\xE2\x80\xA8", "is empty"},
        MessageCase{"Boolean", "localhost,ssl=maybe", "Keyword 'ssl' requires a boolean value; the value 'maybe' is not recognised."},
        MessageCase{"BooleanKeywordAsTyped", "localhost, ABORTconnect = nope ",
                    "Keyword 'ABORTconnect' requires a boolean value; the value 'nope' is not recognised."},
        MessageCase{"BooleanEmptyValue", "localhost,allowAdmin=", "Keyword 'allowAdmin' requires a boolean value; the value '' is not recognised."},
        MessageCase{"Integer", "localhost:6379,SYNCTIMEOUT=abc",
                    "Keyword 'SYNCTIMEOUT' requires an integer value; the value 'abc' is not recognised."},
        MessageCase{"IntegerWithInnerBlank", "localhost,connectTimeout=1 000",
                    "Keyword 'connectTimeout' requires an integer value; the value '1 000' is not recognised."},
        MessageCase{"IntegerWithDecimals", "localhost,defaultDatabase=1.5",
                    "Keyword 'defaultDatabase' requires an integer value; the value '1.5' is not recognised."},
        MessageCase{"IntegerAboveRange", "localhost,keepAlive=2147483648",
                    "Keyword 'keepAlive' requires an integer value; the value '2147483648' is not recognised."},
        MessageCase{"SyncTimeoutMinimum", "localhost:6379,syncTimeout=0",
                    "Keyword 'syncTimeout' has a minimum value of '1'; the value '0' is not permitted."},
        MessageCase{"AsyncTimeoutMinimumNamesTheNumberRead", "localhost,asynctimeout=-007",
                    "Keyword 'asynctimeout' has a minimum value of '1'; the value '-7' is not permitted."},
        MessageCase{"Version", "localhost,version=7.x", "Keyword 'version' requires a version value; the value '7.x' is not recognised."},
        MessageCase{"VersionWithFiveNumbers", "localhost,version=1.2.3.4.5",
                    "Keyword 'version' requires a version value; the value '1.2.3.4.5' is not recognised."},
        MessageCase{"VersionNegative", "localhost,Version=-1", "Keyword 'Version' requires a version value; the value '-1' is not recognised."},
        MessageCase{"Proxy", "localhost,proxy=nginx", "Keyword 'proxy' requires a proxy value; the value 'nginx' is not recognised."},
        MessageCase{"SslProtocolsBarsShownAsCommas", "localhost,sslProtocols=Tls12|Tls99",
                    "Keyword 'sslProtocols' requires an SslProtocol value (multiple values separated by '|'); the value "
                    "'Tls12,Tls99' is not recognised."},
        MessageCase{"Protocol", "localhost,PROTOCOL=resp4",
                    "Keyword 'PROTOCOL' requires a RedisProtocol value or a known protocol version number; the value "
                    "'resp4' is not recognised."},
        MessageCase{"NotSupported", "localhost,nosuch=1", "Keyword 'nosuch' is not supported."},
        MessageCase{"TunnelMatchesOnlyAsWritten", "localhost:6379,Tunnel=x", "Keyword 'Tunnel' is not supported."},
        MessageCase{"SetlibMatchesOnlyAsWritten", "localhost,SetLib=true", "Keyword 'SetLib' is not supported."},
        MessageCase{"ResponseTimeoutMatchesOnlyAsWritten", "localhost,responsetimeout=5",
                    "Keyword 'responsetimeout' is not supported."},
        MessageCase{"StopsAtTheFirstError", "localhost,ssl=x,nosuch=1",
                    "Keyword 'ssl' requires a boolean value; the value 'x' is not recognised."},
        MessageCase{"PortOutOfRange", "localhost:70000",
                    "Specified argument was out of the range of valid values. (Parameter 'port')"},
        MessageCase{"NegativePort", "localhost:-1",
                    "Specified argument was out of the range of valid values. (Parameter 'port')"},
        MessageCase{"TunnelWithoutScheme", "localhost,tunnel=proxy.example", "Invalid URI: The format of the URI could not be determined."},
        MessageCase{"TunnelBadPort", "localhost,tunnel=http://proxy:99999", "Invalid URI: Invalid port specified."},
        MessageCase{"TunnelBadHost", "localhost,tunnel=http://pro xy:8080", "Invalid URI: The hostname could not be parsed."},
        MessageCase{"TunnelWithoutHost", "localhost,tunnel=http://:8080", "Invalid URI: The hostname could not be parsed."},
        MessageCase{"TunnelOtherScheme", "localhost,tunnel=socks5://proxy:1080", "Tunnel cannot be parsed: socks5://proxy:1080"},
        MessageCase{"TunnelSecureScheme", "localhost,tunnel=HTTPS://proxy", "Tunnel cannot be parsed: HTTPS://proxy"},
        MessageCase{"TunnelCredentialsMasked", "localhost,tunnel=ftp://alice:s3cret@proxy:21",
                    "Tunnel cannot be parsed: ftp://*****@proxy:21"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ConfigurationParse, CutsAtCommasStripsPiecesAndSkipsEmptyOnes) {
    const Config c = Config::Parse(" ,redis1:6379 ,, \xE2\x80\x83redis2\t,name = my app ,");
    EXPECT_EQ(c.endpoints, (std::vector<Endpoint>{Named("redis1", 6379), Named("redis2", 0)}));
    EXPECT_EQ(c.name, "my app");
}

TEST(ConfigurationParse, PiecesAreStrippedWhereASingleEndpointTextIsNot) {
    const Endpoint configured = Config::Parse(" localhost:6379").endpoints.at(0);
    EXPECT_EQ(configured, Named("localhost", 6379));
    EXPECT_NE(*ParseEndpoint(" localhost:6379"), configured);
    EXPECT_EQ(*ParseEndpoint("localhost:6379 "), configured);
    EXPECT_EQ(Config::Parse("[::1]:6379").endpoints.at(0), (Endpoint{EndpointKind::IPv6, "::1", 6379}));
}

TEST(ConfigurationParse, OptionsNeedAKeywordBeforeTheFirstEquals) {
    const Config c = Config::Parse("host,password=a=b,=odd");
    EXPECT_EQ(c.password, "a=b");
    // "=odd" has no keyword, so it is read as an endpoint text.
    EXPECT_EQ(c.endpoints, (std::vector<Endpoint>{Named("host", 0), Named("=odd", 0)}));
}

TEST(ConfigurationParse, KeepsEndpointsInOrderWithoutDuplicates) {
    const Config c = Config::Parse("b:1,A:2,a:2,B:1,b,127.0.0.1:3,[::1]:3,[0:0::1]:3");
    EXPECT_EQ(c.endpoints, (std::vector<Endpoint>{Named("b", 1), Named("A", 2), Named("b", 0),
                                                  Endpoint{EndpointKind::IPv4, "127.0.0.1", 3},
                                                  Endpoint{EndpointKind::IPv6, "::1", 3}}));
}

TEST(ConfigurationParse, DropsPiecesThatAreNoEndpoint) {
    EXPECT_TRUE(Config::Parse("localhost:abc").endpoints.empty());
    EXPECT_TRUE(Config::Parse("!,localhost:99999999999").endpoints.empty());
}

TEST(ConfigurationParse, TextWithoutEndpointsReads) {
    const Config c = Config::Parse("abortConnect=true");
    EXPECT_TRUE(c.endpoints.empty());
    EXPECT_EQ(c.abortConnect, true);
}

TEST(ConfigurationParse, DefaultAndExplicitPortsAreDifferentEndpointsUntilConnecting) {
    EXPECT_EQ(Config::Parse("localhost,localhost:6379").endpoints,
              (std::vector<Endpoint>{Named("localhost", 0), Named("localhost", 6379)}));
}

TEST(ConfigurationParse, LaterOptionOverwritesEarlier) {
    const Config c = Config::Parse("h,ssl=true,SSL=false,defaultDatabase=3,defaultdatabase=5");
    EXPECT_EQ(c.ssl, false);
    EXPECT_EQ(c.defaultDatabase, 5);
}

TEST(ConfigurationParse, EveryValueStartsUnset) {
    const Config c = Config::Parse("h");
    EXPECT_FALSE(c.abortConnect || c.allowAdmin || c.checkCertificateRevocation || c.highIntegrity || c.resolveDns ||
                 c.setlib || c.ssl);
    EXPECT_FALSE(c.asyncTimeout || c.syncTimeout || c.configCheckSeconds || c.connectRetry || c.connectTimeout ||
                 c.defaultDatabase || c.keepAlive);
    EXPECT_FALSE(c.channelPrefix || c.configChannel || c.name || c.password || c.serviceName || c.sslHost ||
                 c.tiebreaker || c.user || c.tunnel);
    EXPECT_FALSE(c.proxy || c.protocol || c.version || c.sslProtocols);
    EXPECT_TRUE(c.commandRenames.empty());
}

TEST(ConfigurationParse, ReadsEveryKeywordIntoItsValue) {
    const Config c = Config::Parse(
        "h,abortConnect=no,allowAdmin=YES,asyncTimeout=+250,channelPrefix=pre:,checkCertificateRevocation=Off,"
        "configChannel=cfg,configCheckSeconds=-5,connectRetry=7,connectTimeout=2000,defaultDatabase=3,"
        "highIntegrity=1,highPriorityThreads=whatever,keepAlive=60,name=app,password=pw,preserveAsyncOrder=??,"
        "protocol=RESP3,proxy=twemPROXY,resolveDns=true,responseTimeout=x,serviceName=mymaster,setlib=0,ssl=ON,"
        "sslHost=redis.example,sslProtocols=tls12|TLS13,syncTimeout=1,tiebreaker=,tunnel=http:proxy:3128,"
        "user=alice,version=6.2.7,writeBuffer=oops");
    EXPECT_EQ(c.abortConnect, false);
    EXPECT_EQ(c.allowAdmin, true);
    EXPECT_EQ(c.asyncTimeout, 250);
    EXPECT_EQ(c.channelPrefix, "pre:");
    EXPECT_EQ(c.checkCertificateRevocation, false);
    EXPECT_EQ(c.configChannel, "cfg");
    EXPECT_EQ(c.configCheckSeconds, -5);
    EXPECT_EQ(c.connectRetry, 7);
    EXPECT_EQ(c.connectTimeout, 2000);
    EXPECT_EQ(c.defaultDatabase, 3);
    EXPECT_EQ(c.highIntegrity, true);
    EXPECT_EQ(c.keepAlive, 60);
    EXPECT_EQ(c.name, "app");
    EXPECT_EQ(c.password, "pw");
    EXPECT_EQ(c.protocol, Protocol::Resp3);
    EXPECT_EQ(c.proxy, ProxyKind::Twemproxy);
    EXPECT_EQ(c.resolveDns, true);
    EXPECT_EQ(c.serviceName, "mymaster");
    EXPECT_EQ(c.setlib, false);
    EXPECT_EQ(c.ssl, true);
    EXPECT_EQ(c.sslHost, "redis.example");
    EXPECT_EQ(c.sslProtocols, (std::vector<std::string>{"Tls12", "Tls13"}));
    EXPECT_EQ(c.syncTimeout, 1);
    EXPECT_EQ(c.tiebreaker, "");
    EXPECT_EQ(c.tunnel, "http://proxy:3128");
    EXPECT_EQ(c.user, "alice");
    EXPECT_EQ(c.version, (ServerVersion{6, 2, 7, 0}));
    EXPECT_EQ(c.endpoints, (std::vector<Endpoint>{Named("h", 0)}));
}

struct ValueCase {
    std::string value;
    bool reads;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.value; }

class BooleanValue : public testing::TestWithParam<ValueCase> {};
TEST_P(BooleanValue, ReadsOnlyTheKnownWords) {
    const std::string text = "h,ssl=" + GetParam().value;
    if (GetParam().reads) {
        EXPECT_NO_THROW(Config::Parse(text)) << text;
    } else {
        EXPECT_THROW(Config::Parse(text), ConfigurationError) << text;
    }
}
INSTANTIATE_TEST_SUITE_P(Words, BooleanValue,
                         testing::Values(ValueCase{"TRUE", true}, ValueCase{"False", true}, ValueCase{"1", true},
                                         ValueCase{"0", true}, ValueCase{"Yes", true}, ValueCase{"nO", true},
                                         ValueCase{"on", true}, ValueCase{"OFF", true}, ValueCase{"2", false},
                                         ValueCase{"y", false}, ValueCase{"t", false}, ValueCase{"+1", false},
                                         ValueCase{"truee", false}));

TEST(ConfigurationParse, VersionsOfOneToFourNumbers) {
    EXPECT_EQ(Config::Parse("h,version=7").version, (ServerVersion{7, 0, 0, 0}));
    EXPECT_EQ(Config::Parse("h,version=2.8").version, (ServerVersion{2, 8, 0, 0}));
    EXPECT_EQ(Config::Parse("h,version=1.2.3.4").version, (ServerVersion{1, 2, 3, 4}));
    for (const char* bad : {"7.", ".7", "7..1", "+7.0", "7.0 .1", "99999999999"}) {
        EXPECT_THROW(Config::Parse(std::string("h,version=") + bad), ConfigurationError) << bad;
    }
}

TEST(ConfigurationParse, ProxyKindsAndProtocolsByName) {
    EXPECT_EQ(Config::Parse("h,proxy=NONE").proxy, ProxyKind::None);
    EXPECT_EQ(Config::Parse("h,proxy=EnvoyProxy").proxy, ProxyKind::Envoyproxy);
    EXPECT_EQ(Config::Parse("h,protocol=2").protocol, Protocol::Resp2);
    EXPECT_EQ(Config::Parse("h,protocol=resp2").protocol, Protocol::Resp2);
    EXPECT_EQ(Config::Parse("h,protocol=3").protocol, Protocol::Resp3);
    EXPECT_THROW(Config::Parse("h,protocol=1"), ConfigurationError);
    EXPECT_EQ(ProxyKindName(ProxyKind::Twemproxy), "Twemproxy");
    EXPECT_EQ(ProxyKindName(ProxyKind::Envoyproxy), "Envoyproxy");
}

TEST(ConfigurationParse, SslProtocolNamesInAnyCase) {
    EXPECT_EQ(Config::Parse("h,sslProtocols=ssl2|SSL3|tls|Tls11|default|none").sslProtocols,
              (std::vector<std::string>{"Ssl2", "Ssl3", "Tls", "Tls11", "Default", "None"}));
    // A comma ends the piece, so a second name after one is an endpoint text.
    const Config c = Config::Parse("h,sslProtocols=Tls12,Tls13");
    EXPECT_EQ(c.sslProtocols, (std::vector<std::string>{"Tls12"}));
    EXPECT_EQ(c.endpoints.size(), 2u);
    EXPECT_THROW(Config::Parse("h,sslProtocols=Tls12|"), ConfigurationError);
    EXPECT_THROW(Config::Parse("h,sslProtocols="), ConfigurationError);
}

TEST(ConfigurationParse, TunnelAddresses) {
    EXPECT_EQ(Config::Parse("h,tunnel=").tunnel, "");
    EXPECT_EQ(Config::Parse("h,tunnel=http://proxy").tunnel, "http://proxy:80");
    EXPECT_EQ(Config::Parse("h,tunnel=http:proxy:8080").tunnel, "http://proxy:8080");
    EXPECT_EQ(Config::Parse("h,tunnel=HTTP://u:p@[::1]:3128/ignored?x").tunnel, "http://[::1]:3128");
    const Config c = Config::Parse("h,tunnel=http://10.0.0.1:3128");
    EXPECT_EQ(c.TunnelEndpoint(), (Endpoint{EndpointKind::IPv4, "10.0.0.1", 3128}));
    EXPECT_FALSE(Config::Parse("h,tunnel=").TunnelEndpoint());
    EXPECT_FALSE(Config::Parse("h").TunnelEndpoint());
}

TEST(ConfigurationParse, TunnelCredentialsAreKeptApartFromTheAddress) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://proxy:3128", ""},
        {"HTTP://u:p@[::1]:3128/ignored?x", "u:p"},
        {"http:user:pa%3Ass%40word@proxy", "user:pa:ss@word"},  // escapes decoded after the split
        {"http://us%3Aer:pw@proxy", "us:er:pw"},
        {"http://only-a-name@proxy", "only-a-name:"},
        {"http://u:%zz%4@proxy", "u:%zz%4"},  // a '%' that starts no escape stays
        {"http://a@b:c@proxy", "a@b:c"},      // the last '@' ends the user info
    };
    for (const auto& [tunnel, credentials] : cases) {
        SCOPED_TRACE(tunnel);
        const Config c = Config::Parse("h,tunnel=" + tunnel);
        EXPECT_EQ(c.tunnelCredentials, credentials);
        EXPECT_EQ(c.tunnel->find('@'), std::string::npos);
    }
}

TEST(ConfigurationParse, IgnoredKeywordsTakeAnyValue) {
    EXPECT_NO_THROW(
        Config::Parse("localhost:6379,writeBuffer=oops,highPriorityThreads=,preserveAsyncOrder=x,"
                      "responseTimeout=abc"));
}

TEST(CommandRenames, MapKnownCommandsIgnoringCase) {
    const Config c = Config::Parse("h,$get=FETCH,$Keys=,$scan=S1,$SCAN=S2,$NOSUCHCOMMAND=x,$=y");
    EXPECT_EQ(c.commandRenames, (std::map<std::string, std::string>{{"GET", "FETCH"}, {"KEYS", ""}, {"SCAN", "S2"}}));
    EXPECT_EQ(c.CommandName("get"), "FETCH");
    EXPECT_EQ(c.CommandName("SCAN"), "S2");
    EXPECT_EQ(c.CommandName("ping"), "PING");
    EXPECT_FALSE(c.IsCommandAvailable("KEYS"));
    EXPECT_TRUE(c.IsCommandAvailable("get"));
    EXPECT_TRUE(c.IsCommandAvailable("INFO"));
}

TEST(CommandRenames, KnowEveryCommandTheClientSends) {
    for (const char* command :
         {"AUTH",   "HELLO",       "CLIENT",        "SELECT",     "INFO",    "PING",     "QUIT",      "SCAN",   "KEYS",
          "MEMORY", "PEXPIRETIME", "GET",           "ECHO",       "CLUSTER", "SENTINEL", "SUBSCRIBE", "CONFIG", "EXEC",
          "MULTI",  "EVALSHA",     "ZRANGEBYSCORE", "XREADGROUP", "UNLINK",  "SET",      "DEL"}) {
        const Config c = Config::Parse(std::string("h,$") + command + "=renamed");
        EXPECT_EQ(c.CommandName(command), "renamed") << command;
    }
}

TEST(ConnectionDefaults, FollowTheUnsetValues) {
    const Config unset = Config::Parse("h");
    EXPECT_EQ(unset.EffectiveSyncTimeoutMs(), 5000);
    EXPECT_EQ(unset.EffectiveConnectTimeoutMs(), 5000);
    EXPECT_EQ(unset.EffectiveAsyncTimeoutMs(), 5000);
    EXPECT_EQ(unset.EffectiveConnectRetry(), 3);
    EXPECT_EQ(unset.EffectiveDefaultDatabase(), 0);
    EXPECT_EQ(unset.DefaultPort(), 6379);
    EXPECT_EQ(unset.EffectiveProxy(), ProxyKind::None);

    const Config ssl = Config::Parse("h,ssl=true,syncTimeout=8000,proxy=envoyproxy");
    EXPECT_EQ(ssl.DefaultPort(), 6380);
    EXPECT_EQ(ssl.EffectiveConnectTimeoutMs(), 8000);
    EXPECT_EQ(ssl.EffectiveAsyncTimeoutMs(), 8000);
    EXPECT_EQ(ssl.EffectiveProxy(), ProxyKind::Envoyproxy);

    const Config small = Config::Parse("h,syncTimeout=1000,asyncTimeout=200,connectTimeout=100");
    EXPECT_EQ(small.EffectiveConnectTimeoutMs(), 100);
    EXPECT_EQ(small.EffectiveAsyncTimeoutMs(), 200);
}

TEST(ApplyConnectionOptions, AbortsOnConnectFailureAndWaits30SecondsWhateverTheTextSaid) {
    for (const char* text :
         {"localhost:6379", "localhost:6379,abortConnect=false", "localhost:6379,syncTimeout=1000"}) {
        Config c = Config::Parse(text);
        ApplyConnectionOptions(c);
        EXPECT_EQ(c.abortConnect, true) << text;
        EXPECT_EQ(c.syncTimeout, 30000) << text;
        EXPECT_EQ(c.EffectiveSyncTimeoutMs(), 30000) << text;
        EXPECT_EQ(c.EffectiveConnectTimeoutMs(), 30000) << text;
        EXPECT_EQ(c.EffectiveAsyncTimeoutMs(), 30000) << text;
    }
    Config quick = Config::Parse("localhost:6379,connectTimeout=2000");
    ApplyConnectionOptions(quick);
    EXPECT_EQ(quick.EffectiveConnectTimeoutMs(), 2000);
}

}  // namespace
}  // namespace redis
