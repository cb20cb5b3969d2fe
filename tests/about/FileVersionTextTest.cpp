#include "shell/FileVersionText.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class FakeResource : public platform::VersionResource {
public:
    FakeResource(std::vector<std::u16string> translations, std::map<std::u16string, std::u16string> versions)
        : translations_(std::move(translations)), versions_(std::move(versions)) {}
    std::vector<std::u16string> Translations() const override { return translations_; }
    std::optional<std::u16string> String(const std::u16string& table, const std::u16string& name) const override {
        asked.push_back(table);
        const auto found = versions_.find(table);
        if (name != u"FileVersion" || found == versions_.end()) return std::nullopt;
        return found->second;
    }
    mutable std::vector<std::u16string> asked;

private:
    std::vector<std::u16string> translations_;
    std::map<std::u16string, std::u16string> versions_;
};

struct LookupCase {
    const char* name;
    std::vector<std::u16string> translations;
    std::map<std::u16string, std::u16string> versions;
    std::u16string expected;
    std::vector<std::u16string> asked;
};

class FileVersionLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(FileVersionLookup, TriesTheTablesInOrder) {
    const LookupCase& c = GetParam();
    const FakeResource resource(c.translations, c.versions);
    EXPECT_EQ(shell::FileVersionText(&resource), c.expected);
    EXPECT_EQ(resource.asked, c.asked);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, FileVersionLookup,
    testing::Values(
        LookupCase{"TranslationTableFirst", {u"000004B0"}, {{u"000004B0", u"1.0.2"}, {u"040904B0", u"9"}}, u"1.0.2",
                   {u"000004B0"}},
        LookupCase{"EmptyEntryFallsThrough", {u"000004B0"}, {{u"000004B0", u""}, {u"040904E4", u"2.0"}}, u"2.0",
                   {u"000004B0", u"040904B0", u"040904E4"}},
        LookupCase{"NoTranslationTableStartsWithUsEnglish1252",
                   {},
                   {{u"04090000", u"3.1"}},
                   u"3.1",
                   {u"040904E4", u"040904B0", u"04090000"}},
        LookupCase{"FirstEqualToAFallbackIsNotTriedTwice",
                   {u"040904B0"},
                   {},
                   u"",
                   {u"040904B0", u"040904E4", u"04090000"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(FileVersionLookup, NoResourceGivesEmptyText) { EXPECT_EQ(shell::FileVersionText(nullptr), u""); }

}  // namespace
