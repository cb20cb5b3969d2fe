#include "redis/SecretMask.h"

#include <gtest/gtest.h>

namespace redis {
namespace {

struct MaskCase {
    std::string text, masked;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.text; }

class MaskSecretsOf : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskSecretsOf, HidesPasswordsAndTunnelCredentialsOnly) {
    EXPECT_EQ(MaskSecrets(GetParam().text), GetParam().masked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskSecretsOf,
    testing::Values(MaskCase{"localhost:6379", "localhost:6379"},
                    MaskCase{"localhost:6379,password=hunter2", "localhost:6379,password=*****"},
                    MaskCase{" h , PassWord = a=b=c ,ssl=true", " h , PassWord =*****,ssl=true"},
                    MaskCase{"h,password=", "h,password=*****"},
                    MaskCase{"h,password=one,password=two", "h,password=*****,password=*****"},
                    MaskCase{"h,user=alice,name=app", "h,user=alice,name=app"},
                    MaskCase{"h,tunnel=http://bob:pw@proxy:3128", "h,tunnel=http://*****@proxy:3128"},
                    MaskCase{"h,tunnel= http:bob:pw@proxy:3128 ,x", "h,tunnel= http:*****@proxy:3128 ,x"},
                    MaskCase{"h,Tunnel=http://bob:pw@proxy", "h,Tunnel=http://*****@proxy"},
                    MaskCase{"h,tunnel=bob:pw@proxy", "h,tunnel=*****@proxy"},
                    MaskCase{"h,tunnel=http://proxy:3128", "h,tunnel=http://proxy:3128"},
                    MaskCase{"h,=password=x", "h,=password=x"},
                    MaskCase{"user@host:6379", "user@host:6379"}));

TEST(MaskUserInfo, HidesEverythingBeforeTheLastAt) {
    EXPECT_EQ(MaskUserInfo("http://u:p@ss@proxy:1"), "http://*****@proxy:1");
    EXPECT_EQ(MaskUserInfo("socks5://u@proxy"), "socks5://*****@proxy");
    EXPECT_EQ(MaskUserInfo("http:u:p@proxy"), "http:*****@proxy");
    EXPECT_EQ(MaskUserInfo("u:p@proxy"), "*****@proxy");
    EXPECT_EQ(MaskUserInfo("http://proxy"), "http://proxy");
}

}  // namespace
}  // namespace redis
