#include "index/level_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/sort_in_parts.h"

namespace krovane::index {
namespace {

// An entry and the key bytes it points to.
class Keyed {
  public:
    Keyed(std::vector<std::uint8_t> key, std::int32_t width, std::int32_t height,
          std::int64_t number, std::int32_t playerCell, std::int32_t variant)
        : key_(std::move(key)) {
        EntryForm& form = entry.form;
        form.keyLength = static_cast<std::int32_t>(key_.size());
        form.keyBytes = key_.data();
        form.canonicalWidth = width;
        form.canonicalHeight = height;
        form.canonicalPlayerCell = playerCell;
        form.variantCode = variant;
        entry.levelNumber = number;
    }
    Keyed(const Keyed&) = delete;
    Keyed(Keyed&&) = default;  // the key's buffer moves along, so the pointer holds

    const IndexEntry& operator*() const { return entry; }
    IndexEntry entry;

  private:
    std::vector<std::uint8_t> key_;
};

Keyed makeEntry(std::vector<std::uint8_t> key, std::int32_t width = 2, std::int32_t height = 2,
                std::int64_t number = 0, std::int32_t playerCell = 0, std::int32_t variant = 0) {
    return Keyed(std::move(key), width, height, number, playerCell, variant);
}

struct OrderCase {
    const char* name;
    Keyed (*smaller)();
    Keyed (*larger)();
    bool equal;
};

TEST(LevelIndex, CompareEntriesOrder) {
    std::vector<OrderCase> cases = {
        {"ShorterKeyFirstWhateverTheBytes", [] { return makeEntry({0xFF}); },
         [] {
             return makeEntry({0x00, 0x00});
         },
         false},
        {"NarrowerFirst", [] { return makeEntry({0x10}, 2, 9); },
         [] { return makeEntry({0x10}, 3, 1); }, false},
        {"LowerFirst", [] { return makeEntry({0x10}, 3, 1); },
         [] { return makeEntry({0x10}, 3, 2); }, false},
        {"BytesUnsigned", [] { return makeEntry({0x7F}); }, [] { return makeEntry({0x80}); },
         false},
        {"PlayerAndVariantIgnored", [] { return makeEntry({0x10}, 2, 2, 1, 0, 0); },
         [] { return makeEntry({0x10}, 2, 2, 2, 5, 9); }, true},
    };
    for (const auto& c : cases) {
        auto a = c.smaller();
        auto b = c.larger();
        if (c.equal) {
            EXPECT_EQ(compareEntries(*a, *b), 0) << c.name;
        } else {
            EXPECT_LT(compareEntries(*a, *b), 0) << c.name;
            EXPECT_GT(compareEntries(*b, *a), 0) << c.name;
        }
    }
}

TEST(LevelIndex, EqualEntriesNewestFirstAndFindReturnsTheNewest) {
    LevelIndex index;
    index.insertEntry(*makeEntry({0x20}, 2, 2, 1));
    index.insertEntry(*makeEntry({0x30}, 2, 2, 100));
    index.insertEntry(*makeEntry({0x20}, 2, 2, 2));
    index.insertEntry(*makeEntry({0x01}, 2, 2, 50));
    index.insertEntry(*makeEntry({0x20}, 2, 2, 3));
    std::vector<std::int64_t> numbers;
    for (std::uint32_t i = 0; i < index.count(); ++i)
        numbers.push_back(index.entryAt(i)->levelNumber);
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{50, 3, 2, 1, 100}));
    std::uint32_t position = 0;
    auto probe = makeEntry({0x20});
    std::optional<IndexEntry> found = index.findEntry(*probe, &position);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->levelNumber, 3);
    EXPECT_EQ(position, 1u);
    auto absent = makeEntry({0x21});
    EXPECT_FALSE(index.findEntry(*absent, &position));
    EXPECT_EQ(position, 4u);
}

TEST(LevelIndex, DestructionReleasesEveryEntry) {
    // The sanitizer build reports any entry, key or name left behind.
    auto index = std::make_unique<LevelIndex>();
    const std::string* name = index->keepName("some/file.hsb");
    for (int i = 0; i < 250; ++i) {
        Keyed keyed = makeEntry({static_cast<std::uint8_t>(i % 7)}, 2, 2, i);
        keyed.entry.collectionName = name;
        index->insertEntry(*keyed);
    }
    EXPECT_EQ(*index->entryAt(0)->collectionName, "some/file.hsb");
    EXPECT_EQ(index->count(), 250u);
    index.reset();
    LevelIndex empty;
    EXPECT_EQ(empty.count(), 0u);
}

}  // namespace
}  // namespace krovane::index

namespace krovane::index {
namespace {

std::vector<std::int64_t> numbersOf(const LevelIndex& index) {
    std::vector<std::int64_t> numbers;
    for (std::uint32_t i = 0; i < index.count(); ++i)
        numbers.push_back(index.entryAt(i)->levelNumber);
    return numbers;
}

TEST(LevelIndex, PendingEntriesEndInTheOrderOfOneByOneInsertion) {
    // Few distinct keys, so that long runs of equal entries test the
    // newest-first rule; some entries are already held when the rest wait.
    for (int held : {0, 1, 37, 200}) {
        LevelIndex oneByOne;
        LevelIndex deferred;
        std::vector<Keyed> probes;
        for (int i = 0; i < 600; ++i) {
            // Short keys, and long ones that differ only after their eighth byte.
            const auto varying = static_cast<std::uint8_t>((i * 7919) % 5);
            std::vector<std::uint8_t> key = {varying};
            if (i % 2 == 1) key = {9, 9, 9, 9, 9, 9, 9, 9, varying, 1};
            std::int32_t width = 1 + (i * 31) % 3;
            Keyed entry = makeEntry(key, width, 2, i);
            oneByOne.insertEntry(*entry);
            if (i < held) {
                deferred.insertEntry(*entry);
            } else {
                deferred.appendPending(*entry);
            }
            probes.push_back(std::move(entry));
        }
        deferred.finishPending();
        EXPECT_EQ(numbersOf(deferred), numbersOf(oneByOne)) << "held " << held;
        std::uint32_t position = 0;
        EXPECT_TRUE(deferred.findEntry(*probes[5], &position));
    }
}

// A list long enough to be sorted in parts on several threads must come
// out as one: equal entries newest first across the parts and behind none
// of the entries held before. Five parts' worth of entries on two, three
// and five threads: two runs merged straight into the index, three merged
// once first (one run without a pair), five merged twice; with none held,
// the last merge runs in parts too.
TEST(LevelIndex, LongPendingListsSortAsOne) {
    // Five parts pending even with 500 held.
    const int count = static_cast<int>(5 * support::PART_FROM + 507);
    for (const int held : {0, 500}) {
        std::vector<Keyed> entries;
        for (int i = 0; i < count; ++i) {
            const auto varying = static_cast<std::uint8_t>((i * 7919) % 13);
            std::vector<std::uint8_t> key = {varying};
            if (i % 3 == 0) key = {7, 7, 7, 7, 7, 7, 7, varying, 1};
            entries.push_back(makeEntry(key, 1 + i % 2, 2, i));
        }
        std::vector<int> expected(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) expected[static_cast<std::size_t>(i)] = i;
        std::stable_sort(expected.begin(), expected.end(), [&entries](int a, int b) {
            const std::int32_t order = compareEntries(*entries[static_cast<std::size_t>(a)],
                                                      *entries[static_cast<std::size_t>(b)]);
            return order != 0 ? order < 0 : a > b;
        });
        struct Sharing {
            unsigned threads;
            std::size_t runs, rounds;
        };
        for (const Sharing sharing : {Sharing{2, 2, 0}, Sharing{3, 3, 1}, Sharing{5, 5, 2}}) {
            LevelIndex index;
            for (int i = 0; i < count; ++i) {
                if (i < held) {
                    index.insertEntry(*entries[static_cast<std::size_t>(i)]);
                } else {
                    index.appendPending(*entries[static_cast<std::size_t>(i)]);
                }
            }
            // Threads as many as the case says, whatever the machine has.
            const LevelIndex::PendingFinish finish = index.finishPending(sharing.threads);
            const std::string where = "held " + std::to_string(held) + ", " +
                                      std::to_string(sharing.threads) + " threads";
            EXPECT_EQ(finish.sortedRuns, sharing.runs) << where;
            EXPECT_EQ(finish.mergeRounds, sharing.rounds) << where;
            EXPECT_EQ(finish.mergedParts, held == 0 ? sharing.threads : 1u) << where;
            ASSERT_EQ(index.count(), static_cast<std::uint32_t>(count));
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(index.entryAt(static_cast<std::uint32_t>(i))->levelNumber,
                          expected[static_cast<std::size_t>(i)])
                    << where << ", position " << i;
            }
        }
    }
}

// The filter may let a missing layout through but must never turn a held
// one away: every layout held answers yes, after a second finish that
// sizes the filter anew too, and most missing ones answer no (which is
// what saves their searches). An index filled one by one has no filter.
TEST(LevelIndex, FilterNeverHidesAHeldLayout) {
    LevelIndex index;
    LevelIndex oneByOne;
    std::vector<Keyed> held;
    const auto keyOf = [](int i) {
        std::vector<std::uint8_t> key = {static_cast<std::uint8_t>(i),
                                         static_cast<std::uint8_t>(i >> 8)};
        // Keys longer than the packed head, told apart only past it.
        if (i % 3 == 0)
            key = {
                5, 5, 5, 5, 5, 5, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)};
        return key;
    };
    for (const int round : {0, 1}) {
        for (int i = round * 3000; i < (round + 1) * 3000; ++i) {
            held.push_back(makeEntry(keyOf(i), 1 + i % 5, 2 + i % 3, i));
            index.appendPending(*held.back());
            oneByOne.insertEntry(*held.back());
        }
        index.finishPending();
        for (const Keyed& entry : held) ASSERT_TRUE(index.mayHold(*entry)) << (*entry).levelNumber;
    }
    int turnedAway = 0;
    for (int i = 0; i < 6000; ++i) {
        // Held keys in sizes never held, and keys never held.
        const Keyed missing = i % 2 == 0 ? makeEntry(keyOf(i), 7, 2 + i % 3)
                                         : makeEntry(keyOf(i + 6000), 1 + i % 5, 2 + i % 3);
        std::uint32_t position = 0;
        ASSERT_FALSE(index.findEntry(*missing, &position));
        EXPECT_TRUE(oneByOne.mayHold(*missing));
        turnedAway += !index.mayHold(*missing);
    }
    // A sixth of the missing keys are told apart from held ones only past
    // the packed head, which the filter cannot see; the rest mostly go.
    EXPECT_GT(turnedAway, 4800);
}

// A layout inserted one by one after a filtered finish goes into the filter
// too, whether the finish came before (nothing pending) or is the one the
// insertion makes itself: a search for it must not be turned away. Missing
// layouts still are, so the filter is there to hide one.
TEST(LevelIndex, FilterLetsThroughLayoutsInsertedAfterTheFinish) {
    const auto keyOf = [](int i) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(i),
                                         static_cast<std::uint8_t>(i >> 8)};
    };
    for (const bool pendingAtInsertion : {false, true}) {
        LevelIndex index;
        std::vector<Keyed> entries;
        for (int i = 0; i < 100; ++i) {
            entries.push_back(makeEntry(keyOf(i), 3, 2, i));
            index.appendPending(*entries.back());
        }
        if (!pendingAtInsertion) index.finishPending();
        for (int i = 100; i < 300; ++i) {
            entries.push_back(makeEntry(keyOf(i), 3, 2, i));
            index.insertEntry(*entries.back());
            std::uint32_t position = 0;
            ASSERT_TRUE(index.findEntry(*entries.back(), &position)) << i;
            ASSERT_TRUE(index.mayHold(*entries.back()))
                << "inserted " << i << ", pending at insertion " << pendingAtInsertion;
        }
        for (const Keyed& entry : entries) {
            ASSERT_TRUE(index.mayHold(*entry)) << (*entry).levelNumber;
        }
        int turnedAway = 0;
        for (int i = 300; i < 1300; ++i) turnedAway += !index.mayHold(*makeEntry(keyOf(i), 3, 2));
        EXPECT_GT(turnedAway, 900) << "pending at insertion " << pendingAtInsertion;
    }
}

}  // namespace
}  // namespace krovane::index
