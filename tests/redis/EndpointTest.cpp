/*
 * Checks how ParseEndpoint turns text into an Endpoint, how two endpoints compare, and what
 * ToString writes. Tables drive the parsing, equality and round-trip tests, and plain tests cover
 * the cases that do not fit them. Parsing has three outcomes that the tests keep apart: an
 * endpoint, nullopt for text that is none, and ConfigurationError for a port that is a number
 * outside the range. The equality and round-trip tests obtain their endpoints by parsing, so a
 * parser failure shows up there too.
 */
#include "redis/Endpoint.h"

#include <gtest/gtest.h>

#include "redis/RedisErrors.h"

namespace redis {
namespace {

struct EndpointCase {
    // Becomes part of the test's name in the instantiation below, so it must be unique and made of
    // letters and digits.
    const char* name;
    std::string text;
    std::optional<Endpoint> endpoint;
};

// Found by the test framework through argument-dependent lookup, so a failure shows the text
// instead of the struct's raw bytes.
void PrintTo(const EndpointCase& c, std::ostream* os) { *os << c.text; }

class EndpointText : public testing::TestWithParam<EndpointCase> {};

TEST_P(EndpointText, ReadsAsTheRulesCutIt) {
    // A single colon splits host from port, while several without a bracket leave the text whole:
    // "a:b:c" is a host with port 0. A closing bracket past the first position ends the host, and
    // the first character is dropped whatever it is, so "xab]:7" gives "ab" and 7. Port 0 stands
    // for a missing port as well as a written one.
    const std::optional<Endpoint> read = ParseEndpoint(GetParam().text);
    // Stops the test when one side has an endpoint and the other has none; the comparisons below
    // would otherwise dereference an empty optional.
    ASSERT_EQ(read.has_value(), GetParam().endpoint.has_value());
    if (!read) return;
    // Fields are compared one by one because == ignores case in names and would hide a host that
    // parsing had altered.
    EXPECT_EQ(read->kind, GetParam().endpoint->kind);
    EXPECT_EQ(read->host, GetParam().endpoint->host);
    EXPECT_EQ(read->port, GetParam().endpoint->port);
}

constexpr auto Name = EndpointKind::Name;
constexpr auto V4 = EndpointKind::IPv4;
constexpr auto V6 = EndpointKind::IPv6;
constexpr auto Socket = EndpointKind::Socket;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, EndpointText,
    testing::Values(
        EndpointCase{"Empty", "", std::nullopt},
        EndpointCase{"NameWithPort", "localhost:6379", Endpoint{Name, "localhost", 6379}},
        EndpointCase{"NameWithoutPort", "localhost", Endpoint{Name, "localhost", 0}},
        EndpointCase{"LeadingBlankKeptInHost", " localhost:6379", Endpoint{Name, " localhost", 6379}},
        EndpointCase{"TrailingBlankIsPortWhiteSpace", "localhost:6379 ", Endpoint{Name, "localhost", 6379}},
        EndpointCase{"PortWithSignAndBlanks", "h: +80\xC2\xA0", Endpoint{Name, "h", 80}},
        EndpointCase{"PortNotAnInteger", "localhost:abc", std::nullopt},
        EndpointCase{"AddressTextWithOptionsIsNoEndpoint", "localhost:6379,abortConnect=false", std::nullopt},
        EndpointCase{"EmptyPortText", "localhost:", std::nullopt},
        EndpointCase{"PortBeyond32Bits", "localhost:4294967296", std::nullopt},
        EndpointCase{"LeadingColonIsPartOfTheHost", ":6379", Endpoint{Name, ":6379", 0}},
        EndpointCase{"Ipv4", "127.0.0.1:6379", Endpoint{V4, "127.0.0.1", 6379}},
        EndpointCase{"Ipv4WithoutPort", "10.1.2.3", Endpoint{V4, "10.1.2.3", 0}},
        EndpointCase{"ShortIpv4IsAName", "127.1", Endpoint{Name, "127.1", 0}},
        EndpointCase{"Ipv4WithBlankIsAName", " 127.0.0.1:1", Endpoint{Name, " 127.0.0.1", 1}},
        EndpointCase{"BracketedIpv6", "[::1]:6379", Endpoint{V6, "::1", 6379}},
        EndpointCase{"BracketedIpv6WithoutPort", "[fe80::1%eth0]", Endpoint{V6, "fe80::1%eth0", 0}},
        EndpointCase{"BareIpv6", "2001:db8::2:1", Endpoint{V6, "2001:db8::2:1", 0}},
        EndpointCase{"BareIpv6WithV4Tail", "::ffff:10.0.0.1", Endpoint{V6, "::ffff:10.0.0.1", 0}},
        EndpointCase{"SeveralColonsNoAddress", "a:b:c", Endpoint{Name, "a:b:c", 0}},
        EndpointCase{"BracketedNameWithPort", "[my:host]:1", Endpoint{Name, "my:host", 1}},
        EndpointCase{"BracketDropsTheFirstCharacter", "xab]:7", Endpoint{Name, "ab", 7}},
        EndpointCase{"BracketAfterTheSeparatorLeavesNoPort", "[1:2]", Endpoint{Name, "1:2", 0}},
        EndpointCase{"BracketFirstIsNotABracketedHost", "]:80", Endpoint{Name, "]", 80}},
        EndpointCase{"BracketedPortNotAnInteger", "[::1]:x", std::nullopt},
        EndpointCase{"Socket", "!/var/run/redis.sock", Endpoint{Socket, "/var/run/redis.sock", 0}},
        EndpointCase{"SocketPathKeepsColons", "!/tmp/a:1", Endpoint{Socket, "/tmp/a:1", 0}},
        EndpointCase{"LoneBang", "!", std::nullopt},
        EndpointCase{"PortZero", "h:0", Endpoint{Name, "h", 0}},
        EndpointCase{"HighestPort", "h:65535", Endpoint{Name, "h", 65535}},
        EndpointCase{"NonAsciiName", "r\xC3\xA9" "dis:1", Endpoint{Name, "r\xC3\xA9" "dis", 1}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(EndpointText, PortOutsideTheRangeIsAnErrorNotNoEndpoint) {
    // These ports fit in 32 bits but lie outside 0 to 65535, which throws. The table's 4294967296
    // does not fit and yields nullopt instead, so 2147483647 here probes the upper end of the
    // throwing side.
    for (const char* text : {"localhost:70000", "localhost:65536", "h:-1", "[::1]:-80", "10.0.0.1:2147483647"}) {
        EXPECT_THROW(ParseEndpoint(text), ConfigurationError) << text;
    }
}

struct EqualityCase {
    std::string a, b;
    bool equal;
};

void PrintTo(const EqualityCase& c, std::ostream* os) { *os << c.a << " vs " << c.b; }

class EndpointEquality : public testing::TestWithParam<EqualityCase> {};

// Names compare without regard to case, beyond ASCII too. IPv6 hosts compare by address, so "::1"
// equals "0:0:0:0:0:0:0:1", but a different scope such as %eth1 counts. Socket paths must match
// exactly. A missing port is 0 and so differs from 6379, and an IPv4-mapped IPv6 address differs
// from the plain IPv4 one by its kind.
TEST_P(EndpointEquality, ComparesKindPortAndHost) {
    // Dereferenced without a check, so both texts of a row must parse to an endpoint.
    const Endpoint a = *ParseEndpoint(GetParam().a), b = *ParseEndpoint(GetParam().b);
    EXPECT_EQ(a == b, GetParam().equal) << GetParam().a << " vs " << GetParam().b;
    // The reversed comparison catches a rule that looks at just one of the two sides.
    EXPECT_EQ(b == a, GetParam().equal) << GetParam().b << " vs " << GetParam().a;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, EndpointEquality,
    testing::Values(EqualityCase{"LocalHost:1", "localhost:1", true},
                    EqualityCase{"localhost:1", "localhost:2", false},
                    EqualityCase{"localhost", "localhost:6379", false},
                    EqualityCase{" localhost:1", "localhost:1", false},
                    EqualityCase{"M\xC3\x9C" "NCHEN:1", "m\xC3\xBC" "nchen:1", true},
                    EqualityCase{"\xCE\xA3\xCE\x99\xCE\x93\xCE\x9C\xCE\x91", "\xCF\x83\xCE\xB9\xCE\xB3\xCE\xBC\xCE\xB1", true},
                    EqualityCase{"\xF0\x90\x90\x80:1", "\xF0\x90\x90\xA8:1", true},
                    // The dotless i is not the letter I of another alphabet.
                    EqualityCase{"\xC4\xB1:1", "I:1", false},
                    EqualityCase{"[::1]:1", "[0:0:0:0:0:0:0:1]:1", true},
                    EqualityCase{"[::1]:1", "[::2]:1", false},
                    EqualityCase{"[::ffff:127.0.0.1]:1", "127.0.0.1:1", false},
                    EqualityCase{"[fe80::1%eth0]:1", "[fe80::1%eth1]:1", false},
                    EqualityCase{"[ABCD::]:1", "[abcd::0]:1", true},
                    EqualityCase{"127.0.0.1:1", "localhost:1", false},
                    EqualityCase{"!/tmp/Redis", "!/tmp/redis", false},
                    EqualityCase{"!/tmp/redis", "!/tmp/redis", true}));
// clang-format on

TEST(EndpointText, HandMadeAddressEndpointsCompareByTheirText) {
    // Built without the parser, so the host need not be an address. With no address to compare,
    // equality has to fall back on the text instead of treating the pair as unequal.
    EXPECT_EQ((Endpoint{EndpointKind::IPv4, "nonsense", 1}), (Endpoint{EndpointKind::IPv4, "nonsense", 1}));
    EXPECT_NE((Endpoint{EndpointKind::IPv4, "nonsense", 1}), (Endpoint{EndpointKind::IPv4, "1.2.3.4", 1}));
}

class EndpointToString : public testing::TestWithParam<std::string> {};

TEST_P(EndpointToString, ReadsBackAsAnEqualEndpoint) {
    const Endpoint e = *ParseEndpoint(GetParam());
    // ToString has to pick a form that the parser cuts in the same places. For "a:b:c", appending
    // a bare ":0" would read back as one longer host, so the host needs brackets.
    const std::optional<Endpoint> back = ParseEndpoint(e.ToString());
    ASSERT_TRUE(back) << e.ToString();
    EXPECT_EQ(back->kind, e.kind) << e.ToString();
    EXPECT_EQ(back->host, e.host) << e.ToString();
    EXPECT_EQ(back->port, e.port) << e.ToString();
}

// The bracketed rows hold hosts that change meaning when written bare: "!x:80" would read as a
// socket path, and ":80" as a host of that name with port 0. The nested brackets test where the
// host is taken to end.
INSTANTIATE_TEST_SUITE_P(Cases, EndpointToString,
                         testing::Values("localhost:6379", "localhost", "127.0.0.1:1", "::1", "[fe80::1%eth0]:9",
                                         "a:b:c", "[a:b]:80", "[x]y]:80", "[!x]:80", "[]:80", "[[x]:1",
                                         " spaced host :5", "!/tmp/redis.sock"));

// The round trip accepts any text that reads back equal, so the exact form is fixed here: a
// missing port is written as ":0", an IPv6 host gets brackets, and a socket keeps its "!" and has
// no port.
TEST(EndpointToString, WritesHostAndPort) {
    EXPECT_EQ(ParseEndpoint("localhost:6379")->ToString(), "localhost:6379");
    EXPECT_EQ(ParseEndpoint("[::1]:6379")->ToString(), "[::1]:6379");
    EXPECT_EQ(ParseEndpoint("10.0.0.1")->ToString(), "10.0.0.1:0");
    EXPECT_EQ(ParseEndpoint("!/tmp/r.sock")->ToString(), "!/tmp/r.sock");
}

}  // namespace
}  // namespace redis
