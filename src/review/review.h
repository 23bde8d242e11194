// A review of a submission: for each level submitted, in order, one verdict
// (copy, variant, new or invalid), the relations that support it, and where
// its file departs from the format. This header is the review's data model,
// what every writer (text, JSON, page) reads: the engine (engine.h) hands a
// ReviewSink one submitted level at a time, after the whole-file warnings
// and before the summary, so that a writer holds one level's result at
// once and never the report.
//
// The levels a review names are of two walks joined end to end: the
// library files (in the order their paths were given), then the submitted
// files. "Earlier" and "first" always mean in that walk order, so a copy in
// the library is named before an earlier copy in the submission.
//
// Drawings. Each level that a result names carries its area as the near
// search holds it (near/area.h: the player's open cells in the canonical
// orientation of its form) with the player's cell, and the form's
// `orientation`, the symmetry that turns the level as its file draws it into
// that canonical area. The submitted level as its author drew it is its area
// under `orientation.inverse()`. A relation's `placement` lays the related
// level's canonical area over the submitted level's (cell p of the related
// area goes to placement.apply(p)), so the related level drawn to match the
// submitted drawing is placement, then the submitted orientation's inverse;
// `lies` is how the submitted level is drawn against the related level's
// own drawing, as the near search words a pair with the library level
// first: the submitted drawing is the related one under `lies` ("a copy,
// turned 60 degrees clockwise, of ...").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "canonical/symmetry.h"
#include "diagnostics/warning.h"
#include "near/area.h"
#include "near/placement.h"

namespace krovane::review {

enum class Verdict : std::uint8_t {
    Copy,     // the same puzzle as a library level or an earlier submitted one
    Variant,  // no copy, but related: within N cells, same board, or reversed
    New,      // related to nothing
    Invalid,  // no player, too large, or its player on the grid's border
};

// "copy", "variant", "new", "invalid", as the JSON writes them.
std::string_view verdictName(Verdict verdict);

// Why a level is invalid: it has no canonical form.
enum class InvalidReason : std::uint8_t {
    None,
    NoPlayer,
    TooLarge,
    PlayerOnBorder,  // its player stands outside the grid's inner ring
};

// "no player", "too large", "the player on the grid's border"; empty for None.
std::string_view invalidReasonText(InvalidReason reason);

// What relates a submitted level to another, most specific first: a pair
// that is two of these is given the first.
enum class RelationKind : std::uint8_t {
    Copy,             // the same puzzle (krovane's rule)
    PlayerElsewhere,  // the same layout, the player in another region
    Reversed,         // the same board with the boxes and goals swapped
    SameBoard,        // the same board, other boxes and goals
    Similar,          // at most N cells apart (the relative bound of --similar)
};

// "copy", "player-elsewhere", "reversed", "same-board", "similar".
std::string_view relationKindName(RelationKind kind);

// A level the review names: where it is and its title.
struct LevelRef {
    std::size_t file = 0;  // index into ReviewStart::files
    std::int64_t level = 0;
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    // Its Title key, else its title line (collection/title_line.h); empty
    // when it has neither.
    std::string title;
};

// A level's shape, for drawings (see the header comment). Borrowed: valid
// during the sink's call.
struct LevelDrawing {
    const near::NearArea* area = nullptr;
    canonical::AxialPoint player;  // in the area's coordinates
    canonical::Symmetry orientation;
};

// One related puzzle: the level named for it (the puzzle's first level in
// walk order) and its other levels, its copies.
struct Relation {
    RelationKind kind = RelationKind::Similar;
    LevelRef level;
    // The puzzle's other levels in walk order. For a copy, the submitted
    // level's other copies after the one named.
    std::vector<LevelRef> copies;
    // Cells apart at the closest placement, and which: 0 for a copy and a
    // player elsewhere; for a reverse, as the two are drawn (boxes against
    // goals); for the same board, boxes and goals only.
    std::int32_t distance = 0;
    near::CellDifferences differences;
    // A copy whose player starts on another cell of its region.
    bool playerMoved = false;
    // How the submitted level's drawing lies against the named level's.
    canonical::Symmetry lies;
    // The named level's canonical area over the submitted level's.
    near::AreaPlacement placement;
    LevelDrawing drawing;
};

// The result for one submitted level.
struct LevelResult {
    LevelRef level;
    diagnostics::TitleSource titleSource = diagnostics::TitleSource::None;
    Verdict verdict = Verdict::New;
    InvalidReason invalid = InvalidReason::None;
    // A copy: one relation, of kind Copy. A variant: the closest relations,
    // closest first (then most specific kind, then walk order), at most the
    // review's limit. New and invalid: none.
    std::vector<Relation> relations;
    // Relations found beyond those listed (for a variant).
    std::size_t moreRelations = 0;
    // The level's own warnings, in the order the diagnostics give them
    // (their `file` is ReviewStart::files[level.file]).
    std::vector<diagnostics::Warning> warnings;
    // The submitted level's shape; no area for an invalid level.
    LevelDrawing drawing;
};

// A submitted file and the warnings that belong to it as a whole (a Game
// key naming another grid, a file without levels), often none.
struct FileResult {
    std::size_t file = 0;
    std::vector<diagnostics::Warning> warnings;
};

struct ReviewSummary {
    std::int64_t levels = 0;  // submitted
    std::int64_t copies = 0;
    std::int64_t variants = 0;
    std::int64_t news = 0;
    std::int64_t invalid = 0;
    std::int64_t warnings = 0;  // of levels and of files
    std::int64_t libraryLevels = 0;
    std::size_t libraryFiles = 0;
    std::size_t submittedFiles = 0;

    // 0 when every level is new and nothing is warned, else 1.
    int exitStatus() const;
};

// What the review read and how it was asked, before any result.
struct ReviewStart {
    // Library files, then submitted files, in walk order.
    const std::vector<std::string>* files = nullptr;
    std::size_t firstSubmittedFile = 0;
    std::int32_t within = 4;  // N
    std::size_t limit = 3;    // relations listed for a variant
    ReviewSummary summary;    // known before the first level is handed on
};

// Where a review goes, in this order: start, each submitted file with its
// whole-file warnings (in walk order), every submitted level in order,
// finish. What a call is handed is valid only during the call.
class ReviewSink {
  public:
    virtual ~ReviewSink() = default;
    virtual void start(const ReviewStart& start) = 0;
    virtual void file(const FileResult& file) = 0;
    virtual void level(const LevelResult& level) = 0;
    virtual void finish(const ReviewSummary& summary) = 0;
};

}  // namespace krovane::review
