#include "index/file_index.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "index/oracle_own_index.h"

namespace krovane::index {
namespace {

// Levels as the file index sees them: a key, a size and a number.
struct Made {
    std::vector<std::uint8_t> key;
    IndexEntry entry;
};

Made make(std::mt19937& rng, std::int64_t number) {
    Made made;
    // Few layouts, so that groups grow long, and enough of them that the
    // table grows several times; keys of equal length that differ late.
    const auto layout = static_cast<std::uint8_t>(rng() % 300);
    made.key = {7, 7, 7, 7, 7, 7, 7, 7, static_cast<std::uint8_t>(layout % 100)};
    if (layout % 3 == 0) made.key.push_back(1);
    made.entry.form.canonicalWidth = 2 + layout / 100;
    made.entry.form.canonicalHeight = 3;
    made.entry.levelNumber = number;
    return made;
}

// The hash table must answer exactly as the sorted index filled one entry
// at a time: the same entries, newest first, for every probe, whether each
// level is looked up and then inserted or both are done in one call.
TEST(FileIndex, HashedAnswersAsTheSortedIndex) {
    std::mt19937 rng(3);
    std::vector<Made> levels;
    for (int i = 0; i < 5000; ++i) levels.push_back(make(rng, i));
    for (Made& made : levels) {
        made.entry.form.keyBytes = made.key.data();
        made.entry.form.keyLength = static_cast<std::int32_t>(made.key.size());
    }
    const auto answers = [](const OwnLevelIndex& index, const IndexEntry& probe) {
        std::vector<std::int64_t> numbers;
        index.visitEqual(probe, [&numbers](const IndexEntry& other) {
            numbers.push_back(other.levelNumber);
            return false;
        });
        return numbers;
    };
    for (const bool inOneCall : {false, true}) {
        SCOPED_TRACE(inOneCall ? "visitThenInsert" : "visitEqual, then insertEntry");
        FileIndex hashed;
        testing::OracleOwnIndex sorted;
        int nonEmpty = 0;
        for (const Made& made : levels) {
            const std::vector<std::int64_t> expected = answers(sorted, made.entry);
            nonEmpty += expected.empty() ? 0 : 1;
            if (inOneCall) {
                std::vector<std::int64_t> seen;
                hashed.visitThenInsert(made.entry, [&seen](const IndexEntry& other) {
                    seen.push_back(other.levelNumber);
                    return false;
                });
                ASSERT_EQ(seen, expected) << "level " << made.entry.levelNumber;
            } else {
                ASSERT_EQ(answers(hashed, made.entry), expected)
                    << "level " << made.entry.levelNumber;
                hashed.insertEntry(made.entry);
            }
            sorted.insertEntry(made.entry);
        }
        EXPECT_GT(nonEmpty, 4000);
        // Stopping early stops the walk, in both calls, and the entry still
        // goes in.
        int visited = 0;
        const auto stopAtFirst = [&visited](const IndexEntry&) {
            ++visited;
            return true;
        };
        IndexEntry again = levels.back().entry;
        again.levelNumber = 9999;
        hashed.visitEqual(again, stopAtFirst);
        hashed.visitThenInsert(again, stopAtFirst);
        EXPECT_EQ(visited, 2);
        EXPECT_EQ(answers(hashed, again).front(), 9999);
    }
}

}  // namespace
}  // namespace krovane::index
