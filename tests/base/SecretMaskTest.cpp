#include "base/SecretMask.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct MaskCase {
    const char* why;
    std::string text;
    std::vector<std::string> secrets;
    std::string masked;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.why; }

class MaskSecretsOf : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskSecretsOf, HidesEveryOccurrence) {
    EXPECT_EQ(base::MaskSecrets(GetParam().text, GetParam().secrets), GetParam().masked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskSecretsOf,
    testing::Values(
        MaskCase{"a server's echo",
                 "ERR unknown command 'AUTH', with args beginning with: 'secret' ",
                 {"secret"},
                 "ERR unknown command 'AUTH', with args beginning with: '*****' "},
        MaskCase{"every occurrence", "secret and secret", {"secret"}, "***** and *****"},
        MaskCase{"inside other words",
                 "It was not possible to connect to the redis server(s)",
                 {"redis"},
                 "It was not possible to connect to the ***** server(s)"},
        MaskCase{"overlapping occurrences are one stretch", "xaaay", {"aa"}, "x*****y"},
        MaskCase{"a secret inside another", "pw=hunter22", {"hunter", "hunter22"}, "pw=*****"},
        MaskCase{"several secrets side by side", "[onetwo] [two]", {"one", "two"}, "[*****] [*****]"},
        MaskCase{"a cut-short echo of a long secret",
                 "args: 'correcthorsebat'",
                 {"correcthorsebatterystaple"},
                 "args: '*****'"},
        MaskCase{"a short beginning is no secret", "correct horse", {"correcthorsebatterystaple"}, "correct horse"},
        MaskCase{"empty secrets hide nothing", "text", {"", ""}, "text"}, MaskCase{"no secrets", "text", {}, "text"},
        MaskCase{"the mask does not tell the length", "a b", {"a", "b"}, "***** *****"}));

TEST(MaskSecrets, WorksOnUtf16TextTheSameWay) {
    EXPECT_EQ(base::MaskSecrets(u"Schlüssel: 'geheim✓' geheim✓", {u"geheim✓"}), u"Schlüssel: '*****' *****");
}

}  // namespace
