/*
 * Takes one probe through index lookups that go from exact to approximate, leaving the placement
 * search to candidates that nothing cheaper has settled. The probe, its limit and its output are
 * set as members for the steps to share. Two arrays of stamps remember which submitted levels the
 * current probe has related or met, and a new serial makes the old stamps void without clearing
 * them. An area taken from the relater must be related before the next one is asked for, as both
 * use the same scratch.
 */
#include "review/relater.h"

#include <cstdlib>

#include "index/level_index.h"
#include "near/area_key.h"
#include "near/line_bounds.h"
#include "near/search.h"
#include "puzzle/same_puzzle.h"

namespace krovane::review {

namespace {

// The counts that a placement can only change by the cells that differ.
bool withinCounts(const near::NearArea& a, const near::NearArea& b, std::int32_t limit) {
    // A differing cell shifts a count by one at most, so 10 boxes against 15 need at least 5
    // differing cells and fail a limit of 4.
    if (std::abs(a.open() - b.open()) > limit || std::abs(a.boxes - b.boxes) > limit ||
        std::abs(a.goals - b.goals) > limit) {
        return false;
    }
    for (std::size_t k = 0; k < a.widths.size(); ++k) {
        if (std::abs(a.widths[k] - b.widths[k]) > limit) return false;
    }
    return true;
}

}  // namespace

Relater::Relater(const SubmissionIndex& index)
    : index_(index), related_(index.size(), 0), met_(index.size(), 0) {}

const near::NearArea& Relater::areaOf(const pipeline::PreparedLevel& prepared) {
    near::fillNearArea(prepared.form(), prepared.cells(), area_, true);
    return area_;
}

void Relater::relate(const Probe& probe, std::uint32_t before, std::vector<Found>& out) {
    ++statistics.probes;
    // Stamps start at 0 and serials at 1, so 0 means never. When the serial wraps, the stamps are
    // cleared, or those of long past probes would match again.
    if (++serial_ == 0) {
        std::fill(related_.begin(), related_.end(), 0);
        std::fill(met_.begin(), met_.end(), 0);
        serial_ = 1;
    }
    probe_ = &probe;
    before_ = before;
    out_ = &out;
    // The search still holds an earlier probe's area until this one is set.
    searchSet_ = false;
    findSameLayout();
    if (probe.area.cells.empty()) return;
    findSameBoard();
    findSimilar();
}

// Steps ask without taking first, so a candidate that fails one step stays open to the next.
bool Relater::open(std::uint32_t s, bool take) {
    if (s >= before_ || related_[s] == serial_) return false;
    if (take) related_[s] = serial_;
    return true;
}

void Relater::findSameLayout() {
    for (const std::uint32_t s : index_.sameLayout(probe_->layout)) {
        if (!open(s, false)) continue;
        const SubmittedLevel& level = index_.level(s);
        const index::EntryForm form = index::EntryStore::form(level.entry);
        const puzzle::PuzzleDifference difference = puzzle::comparePuzzles(
            probe_->layout, form, [&] { return probe_->region == level.region; });
        // A shared hash alone proves nothing: the layouts are compared, and any difference beyond
        // the player's region leaves the level to the later steps.
        if (difference != puzzle::PuzzleDifference::None &&
            difference != puzzle::PuzzleDifference::PlayerRegion) {
            continue;
        }
        ++statistics.sameLayouts;
        // Taken here, or a copy would be reported again as the same board.
        open(s, true);
        Found found;
        found.submitted = s;
        found.kind = difference == puzzle::PuzzleDifference::None ? RelationKind::Copy
                                                                  : RelationKind::PlayerElsewhere;
        out_->push_back(found);
    }
}

void Relater::findSameBoard() {
    bool drawn = false, contentsDrawn = false;
    for (const std::uint32_t s : index_.sameSignature(boardSignature(probe_->area))) {
        if (!open(s, false)) continue;
        if (!drawn) {
            boardKey_ = near::areaKey(probe_->area, near::CellView::Board);
            ++statistics.boardsDrawn;
            drawn = true;
        }
        // Signatures may agree by chance; the key decides. It is drawn at the first open candidate
        // and reused for the rest.
        if (boardKey_ != index_.boardKey(s)) continue;
        ++statistics.boardsEqual;
        if (!contentsDrawn) {
            contentsKey_ = near::areaKey(probe_->area, near::CellView::Contents);
            contentsDrawn = true;
        }
        open(s, true);
        out_->push_back(onBoard(s, contentsKey_ == index_.reversedKey(s)));
    }
}

// A symmetric board fits in several ways, and the contents differ by placement: with 6 differences
// at the first and 4 at the second, the second is kept. On a tie the earlier one stays.
Found Relater::onBoard(std::uint32_t s, bool reversed) const {
    const near::NearArea& submitted = index_.level(s).area;
    Found best;
    best.submitted = s;
    best.kind = reversed ? RelationKind::Reversed : RelationKind::SameBoard;
    std::int32_t least = INT32_MAX;
    for (const near::AreaPlacement& placement : near::boardPlacements(submitted, probe_->area)) {
        // For a reversal only a placement that matches the reversed contents exactly will do, and
        // the first such ends the loop. Its differences are still counted on the plain contents.
        if (reversed &&
            near::compareAt(submitted, probe_->area, placement, near::CellView::Reversed).total() !=
                0) {
            continue;
        }
        const near::CellDifferences differences =
            near::compareAt(submitted, probe_->area, placement, near::CellView::Contents);
        if (differences.total() < least) {
            least = differences.total();
            best.differences = differences;
            best.placement = placement;
        }
        if (reversed) break;
    }
    return best;
}

void Relater::findSimilar() {
    lineTokens_.of(probe_->area, tokens_, axisEnds_);
    bits_ = TokenBits::of(tokens_);
    for (const std::uint64_t token : tokens_) {
        // A level sharing three tokens with the probe is considered at the first and skipped at
        // the other two.
        for (const std::uint32_t s : index_.keptToken(token)) {
            if (s >= before_ || met_[s] == serial_) continue;
            ++statistics.metByTokens;
            considerSimilar(s);
        }
    }
    // Levels that kept no token cannot be reached by a lookup, so they are gone through one by
    // one.
    for (const std::uint32_t s : index_.unlined()) {
        if (s >= before_ || met_[s] == serial_) continue;
        ++statistics.metUnlined;
        considerSimilar(s);
    }
}

void Relater::considerSimilar(std::uint32_t s) {
    // Stamped before the tests, so that a level ruled out is not tested again under another token.
    met_[s] = serial_;
    if (!open(s, false)) return;
    const near::NearArea& a = probe_->area;
    const near::NearArea& b = index_.level(s).area;
    // The smaller area sets the limit: with a bound of 4 cells, areas of 9 and 30 open cells may
    // differ by 3.
    const std::int32_t limit = near::relativeLimit(index_.within(), std::min(a.open(), b.open()));
    if (!withinCounts(a, b, limit)) return;
    if (!TokenBits::mayMatch(bits_, index_.bits(s), limit)) {
        ++statistics.apartByBits;
        return;
    }
    const std::uint16_t symmetries = near::symmetriesByLines(a, b, limit);
    if (symmetries == 0) return;
    if (!searchSet_) {
        // The probe is drawn once, at its own bound, which is at least the pair's.
        search_.setA(a, near::relativeLimit(index_.within(), a.open()), near::CellView::Contents);
        searchSet_ = true;
    }
    ++statistics.placementsSearched;
    near::ClosestPlacement closest;
    // The search runs at the probe's own bound, which may be wider than the pair's: a probe of 30
    // cells may find a placement at 4 where a submitted area of 9 allows 3, so the total is
    // checked again.
    if (!search_.closestTo(b, closest, symmetries) || closest.differences.total() > limit) return;
    ++statistics.similarFound;
    open(s, true);
    Found found;
    found.submitted = s;
    found.kind = RelationKind::Similar;
    found.differences = closest.differences;
    // The search laid the submitted area over the probe's.
    found.placement = near::inversePlacement(closest.placement);
    out_->push_back(found);
}

}  // namespace krovane::review
