/*
 * Groups levels by invariant and compares exact forms only inside a group. The first level of a
 * group is kept as a record; the next one is formed at once and makes the first one's form from
 * that record. Forms and invariants go through one workspace, whose buffers are reused from level
 * to level.
 */
#include "canonical/forms_where_shared.h"

#include <algorithm>
#include <utility>

namespace krovane::canonical {

FormsWhereShared::FormsWhereShared(Invariant invariant) : invariant_(std::move(invariant)) {}

LayoutInvariant FormsWhereShared::invariantOf(const collection::Level& level) {
    if (invariant_) return invariant_(level, workspace_.walk());
    return LayoutInvariantMaker(workspace_.walk()).of(level);
}

std::vector<std::size_t> FormsWhereShared::add(const collection::Level& level) {
    const std::size_t n = kept_.size();
    Kept& kept = kept_.emplace_back();
    std::vector<std::size_t> matches;
    if (!hasCanonicalForm(level)) {
        // Formed with an empty form: the level keeps its number but joins no group.
        kept.formed = true;
        return matches;
    }
    std::vector<std::size_t>& sharing = byInvariant_[invariantOf(level)];
    if (sharing.empty()) {
        // Alone so far: the record is all a later form needs.
        kept.record.keep(level, workspace_.walk());
    } else {
        kept.form = workspace_.computeCanonicalForm(level);
        kept.formed = true;
        ++statistics_.formed;
        for (auto earlier = sharing.rbegin(); earlier != sharing.rend(); ++earlier) {
            formFromRecord(*earlier);
            if (sameLayout(*earlier, n)) {
                matches.push_back(*earlier);
            } else {
                ++statistics_.collisionsSettled;
            }
        }
    }
    // Joins the group only after the comparisons, so that a level never matches itself.
    sharing.push_back(n);
    return matches;
}

void FormsWhereShared::formFromRecord(std::size_t n) {
    Kept& kept = kept_[n];
    // Three levels sharing an invariant give formed = 3 but formedFromRecord = 1, as the third
    // finds the first already formed.
    if (kept.formed) return;
    kept.record.rebuild(rebuilt_);
    kept.form = workspace_.computeCanonicalForm(rebuilt_);
    kept.formed = true;
    kept.record = AreaRecord();
    ++statistics_.formed;
    ++statistics_.formedFromRecord;
}

bool FormsWhereShared::sameLayout(std::size_t a, std::size_t b) const {
    const std::optional<CanonicalForm>& x = kept_[a].form;
    const std::optional<CanonicalForm>& y = kept_[b].form;
    if (!x || !y) return false;
    // The lengths are compared first, so std::equal never reads past the end of y's key.
    return x->keyLength == y->keyLength && x->canonicalWidth == y->canonicalWidth &&
           x->canonicalHeight == y->canonicalHeight &&
           std::equal(x->keyBytes.get(), x->keyBytes.get() + x->keyLength, y->keyBytes.get());
}

}  // namespace krovane::canonical
