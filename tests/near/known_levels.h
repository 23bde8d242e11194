// The valid levels of some files as the near search's oracle sees them: each
// level's canonical form, its area and its player's region, read without
// the code under test's searches. Shared by the near search's and the
// review's tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "canonical/canonical_form.h"
#include "canonical/hex_walk.h"
#include "collection/collection_parser.h"
#include "near/near_oracle.h"
#include "puzzle/same_puzzle.h"

namespace krovane::testing {

// One valid level as the oracle sees it.
struct KnownLevel {
    std::size_t file = 0;
    std::int64_t number = 0;
    canonical::CanonicalForm form;
    OracleArea area;
    std::int32_t region = 0;
};

// The valid levels of `files`, in walk order.
inline std::vector<KnownLevel> knownLevels(const std::vector<std::string>& files) {
    std::vector<KnownLevel> known;
    canonical::HexWalk walk;
    for (std::size_t f = 0; f < files.size(); ++f) {
        collection::Collection collection;
        collection.readCollection(files[f]);
        for (const auto& level : collection.levels) {
            if (!level || level->tooLarge || level->playerCell < 0) continue;
            std::vector<collection::CellCode> cells;
            std::optional<canonical::CanonicalForm> form =
                canonical::computeCanonicalForm(*level, &cells);
            if (!form) continue;
            KnownLevel& k = known.emplace_back();
            k.file = f;
            k.number = level->levelNumber;
            k.area = oracleArea(*form, cells);
            k.region = puzzle::playerRegion(*form, cells, walk);
            k.form = std::move(*form);
        }
    }
    return known;
}

}  // namespace krovane::testing
