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

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decode,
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

// ASCII goes eight bytes (four code units) at a time: every sequence must
// come out the same wherever it falls against those steps, both ways.
TEST(Utf8Decode, SequencesConvertAlikeAtEveryOffsetInLongAsciiRuns) {
    struct Piece {
        const char* name;
        std::string bytes;
        std::u16string text;
        std::string encoded;  // of text
    };
    const Piece pieces[] = {{"TwoByte", "\xC3\xA9", u"\u00E9", "\xC3\xA9"},
                            {"FourByte", "\xF0\x9F\x98\x80", u"\U0001F600", "\xF0\x9F\x98\x80"},
                            {"Truncated", "\xE2\x82", u"\uFFFD", "\xEF\xBF\xBD"},
                            {"Lead", "\xFF", u"\uFFFD", "\xEF\xBF\xBD"},
                            {"Nul", std::string(1, '\0'), std::u16string(1, u'\0'), std::string(1, '\0')}};
    for (const Piece& piece : pieces) {
        for (std::size_t before = 0; before < 17; ++before) {
            SCOPED_TRACE(testing::Message() << piece.name << " after " << before);
            const auto around = [&](auto ascii, const auto& middle) {
                using Text = decltype(ascii);
                return Text(before, ascii[0]) + middle + Text(20, ascii[1]) + middle;
            };
            const std::u16string text = around(std::u16string(u"az"), piece.text);
            EXPECT_EQ(base::Utf8ToUtf16(around(std::string("az"), piece.bytes)), text);
            EXPECT_EQ(base::Utf16ToUtf8(text), around(std::string("az"), piece.encoded));
        }
    }
}

TEST(Utf16Encode, UnpairedSurrogatesAmongAsciiRunsBecomeReplacements) {
    for (std::size_t before = 0; before < 9; ++before) {
        SCOPED_TRACE(before);
        const std::u16string text = std::u16string(before, u'a') + char16_t(0xDC00) + u"bcdefgh" + char16_t(0xD800);
        EXPECT_EQ(base::Utf16ToUtf8(text), std::string(before, 'a') + "\xEF\xBF\xBD" + "bcdefgh" + "\xEF\xBF\xBD");
    }
}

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
