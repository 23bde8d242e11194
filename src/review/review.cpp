/*
 * Gives the review's enums their fixed words and a summary its exit status. Each switch names
 * every enumerator and has no default, so a compiler can warn when a new one lacks a case.
 */
#include "review/review.h"

namespace krovane::review {

std::string_view verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Copy:
            return "copy";
        case Verdict::Variant:
            return "variant";
        case Verdict::New:
            return "new";
        case Verdict::Invalid:
            return "invalid";
    }
    // Reached only by a value that is no enumerator.
    return "new";
}

std::string_view relationKindName(RelationKind kind) {
    switch (kind) {
        case RelationKind::Copy:
            return "copy";
        case RelationKind::PlayerElsewhere:
            return "player-elsewhere";
        case RelationKind::Reversed:
            return "reversed";
        case RelationKind::SameBoard:
            return "same-board";
        case RelationKind::Similar:
            return "similar";
    }
    return "similar";
}

std::string_view invalidReasonText(InvalidReason reason) {
    switch (reason) {
        case InvalidReason::None:
            return "";
        case InvalidReason::NoPlayer:
            return "no player";
        case InvalidReason::TooLarge:
            return "too large";
        case InvalidReason::PlayerOnBorder:
            return "the player on the grid's border";
    }
    return "";
}

// Copies, variants and invalid levels all make `news` fall short of `levels`. Five new levels with
// one warning give 1; no levels and no warnings give 0.
int ReviewSummary::exitStatus() const {
    return levels == news && warnings == 0 ? 0 : 1;
}

}  // namespace krovane::review
