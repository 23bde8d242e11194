// The canonical form and the player-position test on every level that the
// parser makes of arbitrary bytes. Checks that matter: the level's own cells
// stay as they were; a copy gives identical results; the whole-grid
// transforms agree; every one of the twelve orientations of the area gives
// the same key, size and player cell; the cached reachability test agrees
// with the walk.
#include <algorithm>
#include <string>
#include <vector>

#include "canonical/canonical_form.h"
#include "canonical/hex_walk.h"
#include "canonical/layout_invariant.h"
#include "canonical/layout_transforms.h"
#include "collection/collection_parser.h"
#include "fuzz_support.h"
#include "puzzle/same_puzzle.h"

using namespace krovane;

namespace {

// Keeps each run quick: the largest grid that is worth turning twelve times.
constexpr std::size_t MAX_CELLS = 20000;

struct Form {
    std::int32_t width, height, playerCell, keyLength;
    std::vector<std::uint8_t> key;
    bool operator==(const Form&) const = default;
};

// One workspace for the whole fuzzing process, as a worker thread keeps one:
// state left from one level must never change the next level's form.
canonical::CanonicalWorkspace& workspace() {
    static canonical::CanonicalWorkspace shared;
    return shared;
}

Form formFrom(const canonical::CanonicalForm& f) {
    return {f.canonicalWidth, f.canonicalHeight, f.canonicalPlayerCell, f.keyLength,
            std::vector<std::uint8_t>(f.keyBytes.get(), f.keyBytes.get() + f.keyLength)};
}

Form formOf(const collection::Level& level, std::vector<collection::CellCode>* cells = nullptr) {
    std::optional<canonical::CanonicalForm> form = workspace().computeCanonicalForm(level, cells);
    KROVANE_CHECK(form.has_value());
    return formFrom(*form);
}

// A level whose grid is `v` inside a ring of walls and a border of
// CELL_OUTSIDE; it starts two rows down, so every row keeps its parity.
std::unique_ptr<collection::Level> levelOf(const canonical::LevelVariant& v) {
    auto level = std::make_unique<collection::Level>();
    const std::int32_t W = v.width + 4;
    const std::int32_t H = v.height + 4;
    level->width = W;
    level->height = H;
    level->cells.assign(static_cast<std::size_t>(W) * H, collection::CELL_OUTSIDE);
    for (std::int32_t r = 1; r < H - 1; ++r) {
        std::fill_n(level->cells.begin() + static_cast<std::ptrdiff_t>(r) * W + 1, W - 2,
                    collection::CELL_WALL);
    }
    for (std::int32_t r = 0; r < v.height; ++r) {
        std::copy_n(v.cells.begin() + static_cast<std::ptrdiff_t>(r) * v.width, v.width,
                    level->cells.begin() + static_cast<std::ptrdiff_t>(r + 2) * W + 2);
    }
    level->playerCell = (v.playerRow + 2) * W + v.playerColumn + 2;
    return level;
}

// Whether the player's area reaches the first or last inner column. Such an
// area is open to the outside, and its key may record border cells that the
// row realignment pulls in, so it need not be the same in every orientation.
bool reachesSide(const collection::Level& level, const std::vector<collection::CellCode>& area) {
    for (std::int32_t r = 1; r < level.height - 1; ++r) {
        if (area[static_cast<std::size_t>(r) * level.width + 1] == canonical::MARK_VISITED ||
            area[static_cast<std::size_t>(r) * level.width + level.width - 2] ==
                canonical::MARK_VISITED) {
            return true;
        }
    }
    return false;
}

// A level's entry, the form whose key it borrows and its canonical cells.
struct Indexed {
    canonical::CanonicalForm form;
    std::vector<collection::CellCode> cells;
    index::IndexEntry entry;
};

void index(const collection::Level& level, Indexed& indexed) {
    indexed.form = std::move(*workspace().computeCanonicalForm(level, &indexed.cells));
    indexed.entry.form = index::borrowForm(indexed.form);
}

// Every orientation of the canonical grid, as a level of its own, has the
// same canonical form and layout invariant.
void checkOrientations(const Form& form, const std::vector<collection::CellCode>& cells,
                       canonical::LayoutInvariant invariant) {
    canonical::TransformScratch scratch;
    canonical::LevelVariant start;
    start.cells = cells;
    start.width = form.width;
    start.height = form.height;
    start.playerColumn = form.playerCell % form.width;
    start.playerRow = form.playerCell / form.width;
    for (int mirror = 0; mirror < 2; ++mirror) {
        canonical::LevelVariant v = start;
        if (mirror == 1) {
            canonical::flipVertical(v.cells, v.width, v.height);
            v.playerRow = v.height - 1 - v.playerRow;
            canonical::trimAndRealign(v, scratch);
        }
        for (int turn = 0; turn < 6; ++turn) {
            auto oriented = levelOf(v);
            KROVANE_CHECK(formOf(*oriented) == form);
            KROVANE_CHECK(canonical::layoutInvariant(*oriented) == invariant);
            canonical::turnSixty(v, scratch);
            canonical::trimAndRealign(v, scratch);
        }
    }
}

void checkLevel(const collection::Level& level) {
    const std::vector<collection::CellCode> before = level.cells;
    std::vector<collection::CellCode> cells;
    canonical::CanonicalStatistics paths;
    const std::optional<canonical::CanonicalForm> computed =
        workspace().computeCanonicalForm(level, &cells, nullptr, &paths);
    // A level the fast path hands to the oracle would be compared with
    // itself; only the others say something.
    const bool tookFastPath = paths.fast > 0;
    KROVANE_CHECK(computed.has_value());
    const Form form = formFrom(*computed);
    KROVANE_CHECK(level.cells == before);
    KROVANE_CHECK(cells.size() == static_cast<std::size_t>(form.width) * form.height);

    // A fresh workspace gives what the long-lived one gives.
    auto copy = collection::copyLevel(level);
    std::vector<collection::CellCode> copyCells;
    const std::optional<canonical::CanonicalForm> fresh =
        canonical::computeCanonicalForm(*copy, &copyCells);
    KROVANE_CHECK(fresh && formFrom(*fresh) == form && copyCells == cells);
    const std::optional<canonical::CanonicalForm> oracle =
        workspace().computeCanonicalFormByTransforms(level);
    KROVANE_CHECK(oracle.has_value());
    if (tookFastPath) {
        KROVANE_CHECK(formFrom(*oracle) == form && oracle->variantCode == computed->variantCode);
    }

    const canonical::LayoutInvariant invariant = canonical::layoutInvariant(level);
    const std::vector<collection::CellCode> area = canonical::floodArea(level);
    if (!reachesSide(level, area)) checkOrientations(form, cells, invariant);

    // Another start cell in the same area: the cached test equals the walk.
    std::int32_t other = -1;
    for (std::size_t i = area.size(); i-- > 0;) {
        if (area[i] == canonical::MARK_VISITED && collection::isFreeCell(level.cells[i]) &&
            static_cast<std::int32_t>(i) != level.playerCell) {
            other = static_cast<std::int32_t>(i);
            break;
        }
    }
    if (other < 0) return;
    auto moved = collection::copyLevel(level);
    moved->playerCell = other;
    KROVANE_CHECK(canonical::layoutInvariant(*moved) == invariant);
    Indexed a, b;
    index(level, a);
    index(*moved, b);
    const index::IndexEntry& e = a.entry;
    const index::IndexEntry& o = b.entry;
    if (index::compareEntries(e, o) != 0 ||
        e.form.canonicalPlayerCell == o.form.canonicalPlayerCell) {
        return;
    }
    puzzle::PlayerReach reach(e.form, a.cells, workspace().walk());
    KROVANE_CHECK(reach.reaches(o.form) == puzzle::playersEquivalent(level, e, o));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    collection::Collection collection;
    collection.readCollection(fuzzing::writeInput(data, size));
    for (std::int64_t slot = 1; slot <= collection.levelCount(); ++slot) {
        collection::Level* level = collection.level(slot);
        if (level->playerCell < 0 || level->cells.size() > MAX_CELLS) continue;
        checkLevel(*level);
    }
    return 0;
}
