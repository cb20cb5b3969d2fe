#include "browser/KeyOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "browser/EnumeratedKeys.h"
#include "browser/KeyOrdering.h"
#include "browser/KeyText.h"
#include "fakes/FakeCulture.h"
#ifdef _WIN32
#include "win32/NlsCulture.h"
#else
#include "posix/IcuCulture.h"
#endif

namespace {

using Keys = std::vector<std::string>;

// Counts the sort keys it is asked for, on whichever threads ask.
class CountingCulture : public fakes::FakeCulture {
public:
    std::string SortKey(std::u16string_view text) const override {
        ++sortKeys;
        return FakeCulture::SortKey(text);
    }
    mutable std::atomic<int> sortKeys = 0;
};

TEST(KeyOrder, ByTheCulturesComparisonOfTheTextsEqualTextsInTheirOrder) {
    struct Case {
        Keys keys;
        Keys ordered;
    };
    const std::vector<Case> cases = {
        {{"b", "a", "B"}, {"a", "b", "B"}},  // not by code: that gives B, a, b
        {{"B", "b", "a"}, {"a", "b", "B"}},
        {{"user:10", "user:2", "user:1"}, {"user:1", "user:10", "user:2"}},
        {{"", "x", ""}, {"x"}},              // only the empty name has no text
        {{"a", "b", "a"}, {"a", "a", "b"}},  // delivered twice, listed twice
        // Both decode to U+FFFD: equal texts stay in the order they came.
        {{"\xff", "\xfe", "\x80"}, {"\xff", "\xfe", "\x80"}},
        {{"\xfe", "\xff"}, {"\xfe", "\xff"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        EXPECT_EQ(browser::InKeyOrder(c.keys, fakes::FakeCulture()), c.ordered);
    }
}

TEST(KeyOrder, EachKeysSortKeyIsComputedOnce) {
    Keys keys;
    // Enough keys for the sort keys to be shared between threads.
    for (int i = 20000; i > 0; --i) keys.push_back("key:" + std::to_string(i * 7919 % 40000));
    keys.push_back("");
    const CountingCulture culture;
    const Keys ordered = browser::InKeyOrder(keys, culture);
    EXPECT_EQ(culture.sortKeys, 20000);
    ASSERT_EQ(ordered.size(), 20000u);
    for (std::size_t i = 1; i < ordered.size(); ++i) {
        EXPECT_LE(culture.Compare(browser::KeyText(ordered[i - 1]), browser::KeyText(ordered[i])), 0) << i;
    }
}

// The order as it was first computed: each key's whole sort key, then a
// stable sort of those. The listing's order must stay exactly this one.
Keys StableSortOfWholeSortKeys(Keys keys, const platform::Culture& culture) {
    struct Entry {
        std::string sortKey;
        std::size_t index;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (browser::HasKeyText(keys[i])) entries.push_back({culture.SortKey(browser::KeyText(keys[i])), i});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sortKey < b.sortKey; });
    Keys ordered;
    for (const Entry& entry : entries) ordered.push_back(std::move(keys[entry.index]));
    return ordered;
}

// Sets that make an order go wrong: texts compared at a primary level while
// differing in case or accents, long shared prefixes (past the first bytes
// of every sort key), texts equal under the culture, names that are not
// UTF-8 (several decode to the same text), the empty name; all shuffled as
// SCAN delivers them, with repeats; enough of them for the work to be split
// between threads.
struct KeySet {
    const char* name;
    Keys keys;
};

std::vector<KeySet> HardKeySets() {
    std::mt19937 random(11);
    const auto pick = [&](const auto& from) { return from[random() % std::size(from)]; };
    static const std::string kPieces[] = {"a",
                                          "A",
                                          "b",
                                          "B",
                                          "z",
                                          "Z",
                                          "0",
                                          "9",
                                          "10",
                                          ":",
                                          "-",
                                          "_",
                                          " ",
                                          ".",
                                          "caf\xC3\xA9",
                                          "CAF\xC3\x89",
                                          "e\xCC\x81",
                                          "\xC3\xA4",
                                          "\xC3\x84",
                                          "\xC3\x9F",
                                          "ss",
                                          "ch",
                                          "\xE6\x9D\xB1",
                                          "\xF0\x9F\x94\x91",
                                          "\xFF",
                                          "\xFE",
                                          "\x80",
                                          "\xC3",
                                          "\xED\xA0\x80",
                                          std::string(1, '\0'),
                                          "\x7F"};
    static const char* const kPrefixes[] = {"",
                                            "user:",
                                            "User:",
                                            "tenant:00000000-0000-0000-0000-000000000000:events:",
                                            "TENANT:00000000-0000-0000-0000-000000000000:events:",
                                            "\xFF\xFE:"};
    const auto text = [&](std::size_t pieces) {
        std::string key;
        for (std::size_t i = 0; i < pieces; ++i) key += pick(kPieces);
        return key;
    };
    KeySet mixed{"Mixed", {}}, prefixed{"SharedPrefixes", {}}, equal{"EqualTexts", {}};
    for (int i = 0; i < 60000; ++i) mixed.keys.push_back(text(random() % 8));
    for (int i = 0; i < 60000; ++i) prefixed.keys.push_back(std::string(pick(kPrefixes)) + text(random() % 3));
    // Few texts, many times each, some of them equal under the culture.
    const Keys few = {"\xFF", "\xFE", "\x80", "a\xFF", "a\xFE",     "key",
                      "Key",  "KEY",  "kEy",  "",      "e\xCC\x81", "\xC3\xA9"};
    for (int i = 0; i < 6000; ++i) equal.keys.push_back(pick(few));
    std::vector<KeySet> sets = {std::move(mixed), std::move(prefixed), std::move(equal)};
    for (KeySet& set : sets) std::shuffle(set.keys.begin(), set.keys.end(), random);
    return sets;
}

std::vector<std::unique_ptr<platform::Culture>> Cultures() {
    std::vector<std::unique_ptr<platform::Culture>> cultures;
    cultures.push_back(std::make_unique<fakes::FakeCulture>());  // sort keys full of zero bytes
#ifdef _WIN32
    cultures.push_back(std::make_unique<win32::NlsCulture>());
#else
    for (const char* name : {"en-US", "cs-CZ", "ja-JP"}) cultures.push_back(std::make_unique<posix::IcuCulture>(name));
#endif
    return cultures;
}

TEST(KeyOrder, LargeHardSetsComeInTheOrderOfAStableSortOfWholeSortKeys) {
    const std::vector<KeySet> sets = HardKeySets();
    for (const auto& culture : Cultures()) {
        for (const KeySet& set : sets) {
            SCOPED_TRACE(set.name);
            const Keys ordered = browser::InKeyOrder(set.keys, *culture);
            ASSERT_EQ(ordered, StableSortOfWholeSortKeys(set.keys, *culture));
        }
    }
}

// The keys as pages of a KEYS reply, 250 a page.
std::vector<redis::KeyPage> Pages(const Keys& keys) {
    std::vector<redis::KeyPage> pages;
    for (std::size_t first = 0; first < keys.size(); first += 250) {
        std::vector<redis::Reply> page;
        for (std::size_t i = first; i < std::min(keys.size(), first + 250); ++i)
            page.push_back(redis::Reply::BulkString(keys[i]));
        pages.push_back(redis::KeyPage::OfKeys(redis::Reply::Aggregate(redis::ReplyType::Array, page), "KEYS *"));
    }
    return pages;
}

// The keys gathered page by page, as a listing gathers them, each page added
// to the ordering as it comes: their sort keys are made meanwhile, however
// many come at a time.
browser::EnumeratedKeys Gathered(browser::KeyOrdering& ordering, const Keys& keys) {
    browser::EnumeratedKeys enumerated;
    for (const redis::KeyPage& page : Pages(keys)) {
        enumerated.Add(page);
        ordering.Add(enumerated);
    }
    return enumerated;
}

Keys OrderedWhilePaged(const Keys& keys, const platform::Culture& culture) {
    browser::KeyOrdering ordering(culture, 4);
    browser::EnumeratedKeys enumerated = Gathered(ordering, keys);
    return ordering.Finish(std::move(enumerated), redis::InlineExecutor()).Get().Take();
}

TEST(KeyOrdering, PagesAddedWhileItWorksComeInTheOrderOfAStableSortOfWholeSortKeys) {
    const std::vector<KeySet> sets = HardKeySets();
    for (const auto& culture : Cultures()) {
        for (const KeySet& set : sets) {
            SCOPED_TRACE(set.name);
            ASSERT_EQ(OrderedWhilePaged(set.keys, *culture), StableSortOfWholeSortKeys(set.keys, *culture));
        }
    }
    EXPECT_EQ(OrderedWhilePaged({}, fakes::FakeCulture()), Keys{});
}

// The fake culture's order, or its reverse: the setting of the moment the
// maker was made.
class SwitchingCulture : public fakes::FakeCulture {
public:
    class Maker : public platform::SortKeyMaker {
    public:
        Maker(const SwitchingCulture& culture, bool reversed) : culture_(culture), reversed_(reversed) {}
        void AppendSortKey(std::u16string_view text, std::string& keys) const override {
            std::string key = culture_.FakeCulture::SortKey(text);
            if (reversed_) {
                for (char& byte : key) byte = static_cast<char>(~byte);
            }
            keys += key;
        }

    private:
        const SwitchingCulture& culture_;
        bool reversed_;
    };
    std::unique_ptr<platform::SortKeyMaker> NewSortKeyMaker() const override {
        return std::make_unique<Maker>(*this, reversed);
    }
    std::atomic<bool> reversed = false;
};

TEST(KeyOrdering, OrdersByTheCultureAsItWasWhenTheOrderingBegan) {
    SwitchingCulture culture;
    const Keys keys = {"b", "a", "c"};
    browser::KeyOrdering ordering(culture, 2);
    culture.reversed = true;  // the user changes the regional settings meanwhile
    browser::EnumeratedKeys enumerated = Gathered(ordering, keys);
    EXPECT_EQ(ordering.Finish(std::move(enumerated), redis::InlineExecutor()).Get().Take(), (Keys{"a", "b", "c"}));
}

// Fails to make the sort key of one text.
class FailingCulture : public fakes::FakeCulture {
public:
    std::string SortKey(std::u16string_view text) const override {
        if (text == u"bad") throw platform::CultureError("no sort key for the text");
        return FakeCulture::SortKey(text);
    }
};

// A few keys, and enough for their sort keys to be made on several threads.
TEST(KeyOrdering, ACultureThatCannotMakeASortKeyFailsTheOrder) {
    const FailingCulture culture;
    for (const std::size_t count : {std::size_t{3}, std::size_t{30000}}) {
        SCOPED_TRACE(count);
        Keys keys(count, "a");
        keys[count / 2] = "bad";
        browser::KeyOrdering ordering(culture, 4);
        browser::EnumeratedKeys enumerated = Gathered(ordering, keys);
        redis::Async<browser::OrderedKeys> ordered = ordering.Finish(std::move(enumerated), redis::InlineExecutor());
        EXPECT_THROW(ordered.Get(), platform::CultureError);
        EXPECT_THROW(browser::InKeyOrder(keys, culture), platform::CultureError);
    }
}

TEST(KeyOrdering, AStoppedOrderingFailsItsFinishAndOneFinishedAlreadyCompletes) {
    const fakes::FakeCulture culture;
    const Keys keys = {"b", "a"};
    browser::KeyOrdering before(culture, 2), finished(culture, 2);
    browser::EnumeratedKeys first = Gathered(before, keys), second = Gathered(finished, keys);
    redis::Async<browser::OrderedKeys> awaited = finished.Finish(std::move(second), redis::InlineExecutor());
    browser::KeyOrdering::StopAll();
    redis::Async<browser::OrderedKeys> late = before.Finish(std::move(first), redis::InlineExecutor());
    EXPECT_THROW(late.Get(), browser::OrderingStopped);
    // Either done before the stop or stopped: completed, whichever it was.
    EXPECT_TRUE(awaited.WaitUntil(std::chrono::steady_clock::now() + std::chrono::seconds(10)));
}

// A scan that never ends must not make the order hold far more than the
// keys themselves: past what may be made ahead, sort keys wait for Finish.
TEST(KeyOrdering, SortKeysPastWhatMayBeMadeAheadWaitForFinish) {
    const CountingCulture culture;
    Keys keys;
    for (int i = 600; i > 0; --i) keys.push_back("key:" + std::to_string(i));
    browser::KeyOrdering ordering(culture, 2, /*aheadBytes=*/0);
    browser::EnumeratedKeys enumerated = Gathered(ordering, keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(culture.sortKeys, 0);
    const Keys ordered = ordering.Finish(std::move(enumerated), redis::InlineExecutor()).Get().Take();
    EXPECT_EQ(culture.sortKeys, 600);
    EXPECT_EQ(ordered, browser::InKeyOrder(keys, culture));
}

TEST(KeyText, TheNameAsUtf8TextAndNullForNoName) {
    EXPECT_EQ(browser::KeyText(std::string("caf\xc3\xa9")), u"caf\u00e9");
    EXPECT_EQ(browser::KeyText(std::string("\xff"
                                           "A")),
              u"\ufffdA");
    EXPECT_EQ(browser::KeyText(std::string()), u"");
    EXPECT_EQ(browser::KeyText(std::nullopt), u"(null)");
    EXPECT_TRUE(browser::HasKeyText(std::string("\xff")));
    EXPECT_TRUE(browser::HasKeyText(std::nullopt));  // "(null)" has characters
    EXPECT_FALSE(browser::HasKeyText(std::string()));
}

}  // namespace
