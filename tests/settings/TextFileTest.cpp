#include "framework/TextFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string Decode(const std::string& bytes) {
    return framework::DecodeText({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

TEST(DecodeText, ByteOrderMarksChooseTheEncodingAndBrokenUnitsReadAsReplacement) {
    using namespace std::string_literals;
    const DecodeCase cases[] = {
        {"UTF-8 without mark", "k=\xC3\xA9", u"k=\u00E9"},
        {"UTF-8 mark", "\xEF\xBB\xBFk=v", u"k=v"},
        {"UTF-16 little-endian", "\xFF\xFEk\0=\0v\0"s, u"k=v"},
        {"UTF-16 big-endian", "\xFE\xFF\0k\0=\0v"s, u"k=v"},
        {"UTF-32 little-endian", "\xFF\xFE\0\0k\0\0\0=\0\0\0"s, u"k="},
        {"UTF-32 big-endian", "\0\0\xFE\xFF\0\0\0k\0\0\0="s, u"k="},
        {"only a mark", "\xEF\xBB\xBF", u""},
        {"a mark later on is text", "a\xEF\xBB\xBF", u"a\uFEFF"},
        {"invalid UTF-8",
         "a\xFF"
         "b\xC3",
         u"a\uFFFDb\uFFFD"},
        {"UTF-16 pair kept", "\xFF\xFE\x3D\xD8\x00\xDE"s, u"\U0001F600"},
        {"UTF-16 lone surrogate", "\xFF\xFE\x3D\xD8k\0"s, u"\uFFFDk"},
        {"UTF-16 odd byte", "\xFF\xFEk\0v"s, u"k\uFFFD"},
        {"UTF-32 beyond Unicode", "\xFF\xFE\0\0\0\0\x11\0k\0\0\0"s, u"\uFFFDk"},
        {"UTF-32 surrogate", "\0\0\xFE\xFF\0\0\xD8\0"s, u"\uFFFD"},
        {"UTF-32 outside the basic plane", "\0\0\xFE\xFF\0\x01\xF6\0"s, u"\U0001F600"},
        {"UTF-32 cut short", "\xFF\xFE\0\0k\0\0\0=\0"s, u"k\uFFFD"},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.text) << c.name;
    }
}

struct LinesCase {
    std::u16string text;
    std::vector<std::u16string> lines;
};

TEST(SplitLines, EndsAtCrLfLfOrCrAndTheLastLineNeedsNoEnd) {
    const LinesCase cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a\r\nb", {u"a", u"b"}},
        {u"a\nb\rc", {u"a", u"b", u"c"}},
        {u"a\r\n", {u"a"}},
        {u"a\n\n", {u"a", u""}},
        {u"\r\r\n", {u"", u""}},
        {u"a\n\rb", {u"a", u"", u"b"}},
        {u"\r\n\r\nx=y\r\n", {u"", u"", u"x=y"}},
    };
    for (const LinesCase& c : cases) {
        const auto views = framework::SplitLines(c.text);
        EXPECT_EQ(std::vector<std::u16string>(views.begin(), views.end()), c.lines)
            << testing::PrintToString(std::vector<char16_t>(c.text.begin(), c.text.end()));
    }
}

}  // namespace
