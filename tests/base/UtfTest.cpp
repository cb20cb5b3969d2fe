#include "base/Utf.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, ReplacesEachMaximalInvalidSubsequence) {
    EXPECT_EQ(base::Utf8ToUtf16(std::string_view(GetParam().bytes)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    testing::Values(DecodeCase{"Empty", "", u""}, DecodeCase{"Ascii", "user:1", u"user:1"},
                    DecodeCase{"TwoByte", "\xC3\xA9", u"\u00E9"},
                    DecodeCase{"ThreeByte", "\xE2\x82\xAC", u"\u20AC"},
                    DecodeCase{"FourByteToSurrogatePair", "\xF0\x9F\x98\x80", u"\U0001F600"},
                    DecodeCase{"LoneInvalidLeadThenAscii", "\xFF\x41", u"\uFFFDA"},
                    DecodeCase{"TruncatedSequenceIsOneReplacement", "\xE2\x82", u"\uFFFD"},
                    DecodeCase{"TruncatedThenAscii", "\xE2\x82Z", u"\uFFFDZ"},
                    DecodeCase{"OverlongTwoByte", "\xC0\xAF", u"\uFFFD\uFFFD"},
                    DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"AboveMaximum", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                    DecodeCase{"StrayContinuation", "a\x80z", u"a\uFFFDz"},
                    DecodeCase{"NulKept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8Decode, AbsentBytesGiveNoText) {
    EXPECT_FALSE(base::Utf8ToUtf16IfPresent(std::optional<std::string>{}).has_value());
    EXPECT_EQ(base::Utf8ToUtf16IfPresent(std::optional<std::string>{""}), std::u16string());
}

TEST(Utf16Encode, RoundTripsAndReplacesLoneSurrogates) {
    const std::u16string text = u"a\u00E9\u20AC\U0001F600";
    EXPECT_EQ(base::Utf8ToUtf16(std::string_view(base::Utf16ToUtf8(text))), text);
    EXPECT_EQ(base::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
