#include "redis/SecretMask.h"

#include <gtest/gtest.h>

#include <ostream>

namespace redis {
namespace {

struct SecretsCase {
    std::string text;
    std::vector<std::string> secrets;
};

void PrintTo(const SecretsCase& c, std::ostream* os) { *os << c.text; }

class SecretsOfAddress : public testing::TestWithParam<SecretsCase> {};

TEST_P(SecretsOfAddress, ArePasswordsAndTunnelCredentials) {
    EXPECT_EQ(SecretsOf(GetParam().text), GetParam().secrets);
}

INSTANTIATE_TEST_SUITE_P(Cases, SecretsOfAddress,
                         testing::Values(SecretsCase{"localhost:6379", {}},
                                         SecretsCase{"localhost:6379,password=hunter2", {"hunter2"}},
                                         SecretsCase{" h , PassWord = a=b=c ,ssl=true", {"a=b=c"}},
                                         SecretsCase{"h,password=", {}},
                                         SecretsCase{"h,password=one,password=two", {"one", "two"}},
                                         SecretsCase{"h,user=alice,name=app", {}},
                                         SecretsCase{"h,tunnel=http://bob:pw@proxy:3128", {"bob:pw"}},
                                         SecretsCase{"h,tunnel= http:bob:pw@proxy:3128 ,x", {"bob:pw"}},
                                         SecretsCase{"h,Tunnel=http://bob@proxy", {"bob"}},
                                         SecretsCase{"h,tunnel=http://u:p@ss@proxy", {"u:p@ss"}},
                                         SecretsCase{"h,tunnel=http://bob:p%40ss@proxy", {"bob:p%40ss", "bob:p@ss"}},
                                         SecretsCase{"h,tunnel=http://proxy:3128", {}},
                                         SecretsCase{"h,password=pw,tunnel=http://bob:tpw@proxy", {"pw", "bob:tpw"}},
                                         SecretsCase{"h,=password=x", {}}, SecretsCase{"user@host:6379", {}}));

TEST(MaskSecrets, AnAddressTextQuotedInAMessageKeepsEverythingButItsSecrets) {
    EXPECT_EQ(MaskSecrets("localhost:6379,password=hunter2"), "localhost:6379,password=*****");
    EXPECT_EQ(MaskSecrets("h,password=one,password=two,tunnel=http://bob:pw@proxy:3128"),
              "h,password=*****,password=*****,tunnel=http://*****@proxy:3128");
    EXPECT_EQ(MaskSecrets("h,password="), "h,password=");
}

TEST(MaskUserInfo, HidesEverythingBeforeTheLastAt) {
    EXPECT_EQ(MaskUserInfo("http://u:p@ss@proxy:1"), "http://*****@proxy:1");
    EXPECT_EQ(MaskUserInfo("socks5://u@proxy"), "socks5://*****@proxy");
    EXPECT_EQ(MaskUserInfo("http:u:p@proxy"), "http:*****@proxy");
    EXPECT_EQ(MaskUserInfo("u:p@proxy"), "*****@proxy");
    EXPECT_EQ(MaskUserInfo("http://proxy"), "http://proxy");
}

TEST(SecretsOf, Utf16TextGivesTheSameSecrets) {
    EXPECT_EQ(SecretsOf(u"h,password=gehéim"), (std::vector<std::u16string>{u"gehéim"}));
}

}  // namespace
}  // namespace redis
