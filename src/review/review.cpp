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

int ReviewSummary::exitStatus() const {
    return levels == news && warnings == 0 ? 0 : 1;
}

}  // namespace krovane::review
