#include "pipeline/invariant_census.h"

#include <gtest/gtest.h>

#include <random>

#include "collection/title_line.h"
#include "support/sort_in_parts.h"
#include "test_support.h"

namespace krovane::pipeline {
namespace {

// Every level here is the same small room; its Title key's first letter
// stands for its layout, so that the test says which levels share one.
std::string room(char layout) {
    return std::string("# # #\n # @ #\n# # #\nTitle: ") + layout + "\n\n";
}

canonical::LayoutInvariant byTitle(const collection::Level& level, canonical::HexWalk&) {
    return static_cast<unsigned char>(collection::displayTitle(level)[0]);
}

std::vector<canonical::LayoutInvariant> values(std::initializer_list<char> layouts) {
    std::vector<canonical::LayoutInvariant> out;
    for (char c : layouts) out.push_back(static_cast<unsigned char>(c));
    return out;
}

// What is repeated within a file and over all files, with a file that
// cannot be read and a level without a player among them, on one thread
// and on two.
TEST(InvariantCensus, TellsWhichInvariantsAreSharedWithinAFileAndOverall) {
    testing::TempDir dir;
    const std::vector<std::string> files = {
        dir.write("one.hsb", room('a') + room('b') + room('a')),
        dir.write("two.hsb", room('b') + room('c') + "# # #\n # . #\n# # #\n\n"),
        (dir.path() / "missing.hsb").string(),
        dir.write("three.hsb", room('d')),
    };
    for (unsigned workers : {0u, 2u}) {
        const InvariantCensus census(files, workers, byTitle);
        EXPECT_EQ(census.levels(), 6u) << workers;
        EXPECT_EQ(census.every().values(), values({'a', 'b', 'c', 'd'})) << workers;
        // The value of levels without a form always counts as repeated.
        EXPECT_EQ(census.repeatedWithinFiles().values(), values({'\0', 'a'})) << workers;
        EXPECT_EQ(census.repeatedOverall().values(), values({'\0', 'a', 'b'})) << workers;
        EXPECT_TRUE(census.repeatedOverall().contains('b'));
        EXPECT_FALSE(census.repeatedOverall().contains('c'));
        // An audit keeps only what is repeated.
        const InvariantCensus repeated(files, workers, byTitle,
                                       InvariantCensus::Kept::RepeatedOnly);
        EXPECT_EQ(repeated.every().size(), 0u);
        EXPECT_EQ(repeated.repeatedOverall().values(), census.repeatedOverall().values());
    }
}

// Levels titled "x" take their level number as invariant, levels titled
// "r" the value 7.
canonical::LayoutInvariant byNumber(const collection::Level& level, canonical::HexWalk&) {
    return collection::displayTitle(level) == "r"
               ? 7
               : static_cast<canonical::LayoutInvariant>(level.levelNumber);
}

// A file of more values than a part of a sorting on threads is sorted by
// itself, alone or among small files: its repeats within it (7, from its
// levels 7, 10 and 20) and those it shares with the small files (1 to 3)
// are told as for small files.
TEST(InvariantCensus, TellsTheSameOfALargeFile) {
    testing::TempDir dir;
    const std::size_t count = 2 * support::PART_FROM + 3;
    std::string big;
    for (std::size_t n = 1; n <= count; ++n) big += room(n == 10 || n == 20 ? 'r' : 'x');
    const std::string large = dir.write("large.hsb", big);
    const std::string small = dir.write("small.hsb", room('x') + room('x') + room('x'));
    const std::string single = dir.write("single.hsb", room('x'));
    for (unsigned workers : {0u, 2u}) {
        const InvariantCensus alone({large}, workers, byNumber);
        EXPECT_EQ(alone.levels(), count);
        EXPECT_EQ(alone.repeatedWithinFiles().values(),
                  (std::vector<canonical::LayoutInvariant>{0, 7}));
        EXPECT_EQ(alone.every().size(), count - 2);
        const InvariantCensus among({small, large, single}, workers, byNumber);
        EXPECT_EQ(among.levels(), count + 4);
        EXPECT_EQ(among.repeatedWithinFiles().values(),
                  (std::vector<canonical::LayoutInvariant>{0, 7}));
        EXPECT_EQ(among.repeatedOverall().values(),
                  (std::vector<canonical::LayoutInvariant>{0, 1, 2, 3, 7}));
        EXPECT_EQ(among.every().size(), count - 2);
    }
}

}  // namespace
}  // namespace krovane::pipeline

namespace krovane::pipeline {
namespace {

// The filter in front of the search lets every held value through, at
// every size of set (and so every width of filter).
TEST(InvariantSet, HoldsExactlyItsValuesAtEverySize) {
    std::mt19937_64 rng(3);
    for (std::size_t size : {0u, 1u, 3u, 64u, 1000u, 70000u}) {
        std::vector<canonical::LayoutInvariant> held(size);
        for (auto& value : held) value = rng();
        const InvariantSet set = InvariantSet::of(held);
        EXPECT_EQ(set.size(), size);
        for (const canonical::LayoutInvariant value : held) EXPECT_TRUE(set.contains(value));
        std::size_t strays = 0;
        for (int i = 0; i < 1000; ++i) strays += set.contains(rng()) ? 1 : 0;
        EXPECT_EQ(strays, 0u) << size;
    }
}

}  // namespace
}  // namespace krovane::pipeline
