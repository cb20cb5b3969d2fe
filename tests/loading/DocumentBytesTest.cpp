#include "browser/DocumentBytes.h"

#include <gtest/gtest.h>

#include <ostream>

#include "posix/IcuCodePages.h"

namespace {

struct BytesCase {
    const char* name;
    std::uint32_t ansiCodePage;
    std::uint32_t codePage;
    std::u16string text;
    std::string bytes;
    friend void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.name; }
};

class DocumentBytes : public testing::TestWithParam<BytesCase> {};

TEST_P(DocumentBytes, AreTheTextInTheDocumentsCodePageFollowedByOneZeroByte) {
    const posix::IcuCodePages codePages(GetParam().ansiCodePage);
    const platform::ScopedService<platform::CodePages> installed(const_cast<posix::IcuCodePages&>(codePages));
    const std::string bytes = browser::DocumentBytes(GetParam().text, GetParam().codePage);
    EXPECT_EQ(bytes, GetParam().bytes);
    EXPECT_EQ(bytes.c_str()[bytes.size()], '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentBytes,
    testing::Values(BytesCase{"Utf8", 1252, 65001, u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80"},
                    BytesCase{"Utf8EvenWhereTheAnsiPageIsAnother", 932, 65001, u"\u65E5", "\xE6\x97\xA5"},
                    BytesCase{"SingleBytePage", 932, 1252, u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
                    BytesCase{"NoCounterpartIsAQuestionMark", 1252, 1252, u"a\u4E2Db", "a?b"},
                    BytesCase{"CodePage0IsTheAnsiCodePage1252", 1252, 0, u"caf\u00E9", "caf\xE9"},
                    BytesCase{"CodePage0IsTheAnsiCodePage932", 932, 0, u"\u65E5\u672C", "\x93\xFA\x96\x7B"},
                    BytesCase{"DoubleBytePage", 1252, 936, u"\u4E2D", "\xD6\xD0"},
                    BytesCase{"UnsupportedCodePageGetsUtf8", 1252, 12345, u"caf\u00E9", "caf\xC3\xA9"},
                    BytesCase{"UnsupportedAnsiCodePageGetsUtf8", 12345, 0, u"caf\u00E9", "caf\xC3\xA9"},
                    BytesCase{"NulKept", 1252, 1252, std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
                    BytesCase{"EmptyText", 1252, 1252, u"", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
