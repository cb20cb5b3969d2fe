#include "base/WhiteSpace.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
    EXPECT_EQ(TrimWhiteSpace(" \t\r\n x y \v\f"), "x y");
    EXPECT_EQ(TrimWhiteSpace("\xC2\xA0\xE2\x80\x8A\xE3\x80\x80"
                             "a\xE2\x80\xA9\xC2\x85"),
              "a");
    EXPECT_EQ(TrimWhiteSpace("\xE2\x80\x8B"
                             "a"),
              "\xE2\x80\x8B"
              "a");                                             // zero width space is no white space
    EXPECT_EQ(TrimWhiteSpace("\xE2\x80\xA0"), "\xE2\x80\xA0");  // ends in A0 but is a dagger
    EXPECT_EQ(TrimWhiteSpace("\xE2\xC2\xA0"), "\xE2");          // broken lead, then a no-break space
    EXPECT_EQ(TrimWhiteSpace("   "), "");
    EXPECT_EQ(TrimWhiteSpace(""), "");
}

}  // namespace
}  // namespace base
