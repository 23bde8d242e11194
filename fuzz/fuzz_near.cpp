// The near-duplicate search on the levels that the parser makes of
// arbitrary bytes, against the oracle of tests/near: every pair of
// levels the search's pairs of puzzles stand for is a pair the oracle
// finds within N and a third of the smaller area, and every such pair that
// is not one puzzle is reported, once. The first byte picks N (0 to 16).
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "canonical/canonical_form.h"
#include "canonical/hex_walk.h"
#include "collection/collection_parser.h"
#include "fuzz_support.h"
#include "near/near_oracle.h"
#include "near/search.h"
#include "puzzle/same_puzzle.h"

using namespace krovane;

namespace {

// Keeps each run quick: the oracle tries every placement of every pair.
constexpr std::size_t MOST_LEVELS = 12;
constexpr std::size_t MOST_OPEN = 60;

struct Known {
    std::int64_t number = 0;
    canonical::CanonicalForm form;
    testing::OracleArea area;
    std::int32_t region = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::int32_t limit = data[0] % 17;
    const std::string& path = fuzzing::writeInput(data + 1, size - 1);
    collection::Collection collection;
    collection.readCollection(path);
    std::vector<Known> known;
    canonical::HexWalk walk;
    for (const auto& level : collection.levels) {
        if (!level || level->playerCell < 0) continue;
        std::vector<collection::CellCode> cells;
        std::optional<canonical::CanonicalForm> form =
            canonical::computeCanonicalForm(*level, &cells);
        if (!form) continue;
        Known& k = known.emplace_back();
        k.number = level->levelNumber;
        k.area = testing::oracleArea(*form, cells);
        k.region = puzzle::playerRegion(*form, cells, walk);
        k.form = std::move(*form);
        if (known.size() > MOST_LEVELS || k.area.size() > MOST_OPEN) return 0;
    }
    std::map<std::pair<std::int64_t, std::int64_t>, int> expected;
    for (std::size_t i = 0; i < known.size(); ++i) {
        for (std::size_t j = i + 1; j < known.size(); ++j) {
            const Known& a = known[i];
            const Known& b = known[j];
            const int d = testing::oracleDistance(a.area, b.area);
            const int smaller = static_cast<int>(std::min(a.area.size(), b.area.size()));
            const bool samePuzzle =
                puzzle::comparePuzzles(index::borrowForm(a.form), index::borrowForm(b.form), [&] {
                    return a.region == b.region;
                }) == puzzle::PuzzleDifference::None;
            if (d <= limit && 3 * d <= smaller && !(d == 0 && samePuzzle)) {
                expected[{a.number, b.number}] = d;
            }
        }
    }
    near::NearSettings settings;
    settings.limit = limit;
    const near::NearSearch search = near::searchNearDuplicates({path}, settings);
    KROVANE_CHECK(search.levels.size() == known.size());
    std::map<std::pair<std::int64_t, std::int64_t>, int> reported;
    for (const near::PuzzlePair& pair : search.pairs) {
        for (const std::size_t x : search.membersOf(pair.first)) {
            for (const std::size_t y : search.membersOf(pair.second)) {
                const std::int64_t a = search.levels[std::min(x, y)].levelNumber;
                const std::int64_t b = search.levels[std::max(x, y)].levelNumber;
                KROVANE_CHECK(reported.emplace(std::make_pair(a, b), pair.distance()).second);
            }
        }
    }
    KROVANE_CHECK(reported == expected);
    return 0;
}
