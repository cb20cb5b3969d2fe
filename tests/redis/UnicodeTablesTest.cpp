// The white space and uppercase tables against ICU, for every code point.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>

#include "base/Utf.h"
#include "base/WhiteSpace.h"
#include "redis/LetterCase.h"

namespace redis {
namespace {

TEST(UnicodeTables, WhiteSpaceIsTheWhiteSpaceProperty) {
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        ASSERT_EQ(base::IsWhiteSpace(static_cast<char32_t>(c)), u_isUWhiteSpace(c) != 0) << std::hex << c;
    }
}

TEST(UnicodeTables, TrimFindsEveryWhiteSpaceCharacterInUtf8) {
    for (UChar32 c = 0; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string encoded = base::Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(c)));
        const std::string text = encoded + "x" + encoded;
        ASSERT_EQ(base::TrimWhiteSpace(text), u_isUWhiteSpace(c) ? "x" : text) << std::hex << c;
    }
}

TEST(UnicodeTables, UpperCaseIsTheSimpleMappingKeptOutOfAscii) {
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        UChar32 expected = u_toupper(c);
        if (c > 0x7F && expected <= 0x7F) expected = c;
        ASSERT_EQ(SimpleUpperCase(static_cast<char32_t>(c)), static_cast<char32_t>(expected)) << std::hex << c;
    }
}

}  // namespace
}  // namespace redis
