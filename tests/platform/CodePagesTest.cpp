#include <gtest/gtest.h>

#ifdef _WIN32
#include "win32/WindowsCodePages.h"
using Converter = win32::WindowsCodePages;
#else
#include "posix/IcuCodePages.h"
using Converter = posix::IcuCodePages;
#endif

namespace {

struct EncodeCase {
    const char* name;
    std::uint32_t codePage;
    std::u16string text;
    std::string bytes;
};

class CodePageEncode : public testing::TestWithParam<EncodeCase> {};

TEST_P(CodePageEncode, GivesTheCodePagesBytes) {
    const Converter converter;
    const auto bytes = converter.Encode(GetParam().codePage, GetParam().text);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, GetParam().bytes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageEncode,
    testing::Values(EncodeCase{"Latin1Accent", 1252, u"caf\u00E9", "caf\xE9"},
                    EncodeCase{"EuroSignIn1252", 1252, u"\u20AC", "\x80"},
                    EncodeCase{"NoCounterpartGivesQuestionMark", 1252, u"a\u4E00b", "a?b"},
                    EncodeCase{"NulKept", 1252, std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
                    EncodeCase{"ShiftJisDoubleByte", 932, u"\u65E5\u672C", "\x93\xFA\x96\x7B"},
                    EncodeCase{"Utf8", 65001, u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(CodePageEncode, UnknownCodePageIsNotSupported) {
    const Converter converter;
    EXPECT_FALSE(converter.Encode(12345, u"x").has_value());
}

}  // namespace
