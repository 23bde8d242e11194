// --pair: two levels side by side in their canonical orientations, and the
// verdict of the one rule: the same puzzle, or why not.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "canonical/canonical_drawing.h"
#include "collection/collection_parser.h"
#include "inspect/arguments.h"
#include "inspect/modes.h"
#include "pipeline/prepared_level.h"
#include "platform/regular_file.h"
#include "puzzle/same_puzzle.h"
#include "support/text.h"

namespace krovane::inspect {

namespace {

// A strictly positive decimal number, or 0.
std::int64_t parseLevelNumber(const char* text) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // "12" gives 12; "12x" stops at the 'x' and "" reads no digits, so both give 0. A number too
    // large for strtoll comes back as its maximum, and the level count check then turns it down.
    if (end == text || *end != '\0' || value <= 0) return 0;
    return value;
}

// Level `text` of `path`, prepared with its cells; prints the reason and
// gives nothing when it cannot be drawn.
std::optional<pipeline::PreparedLevel> loadLevel(const std::string& pathText,
                                                 const std::string& numberText,
                                                 canonical::CanonicalWorkspace& workspace) {
    const char* path = pathText.c_str();
    const char* text = numberText.c_str();
    const std::int64_t number = parseLevelNumber(text);
    if (number == 0) {
        std::fprintf(stderr, "krovane-inspect: '%s' is not a level number\n", text);
        return std::nullopt;
    }
    // Opened only to find out whether the file can be read, for a plain message; the parser below
    // is given the path, not this handle.
    platform::RegularFile file;
    if (!file.open(path)) {
        std::fprintf(stderr, "krovane-inspect: cannot read %s\n", path);
        return std::nullopt;
    }
    collection::Collection collection;
    collection.readCollection(path);
    if (number > collection.levelCount()) {
        std::fprintf(stderr, "krovane-inspect: %s has no level %lld (it has %lld)\n", path,
                     static_cast<long long>(number),
                     static_cast<long long>(collection.levelCount()));
        return std::nullopt;
    }
    // The number is the index itself, with nothing subtracted: level 1 is levels[1]. The checks
    // above keep it from 1 to the level count. The level is moved out because the collection ends
    // with this function.
    pipeline::PreparedLevel prepared(
        std::move(collection.levels[static_cast<std::size_t>(number)]));
    const collection::Level& level = prepared.level();
    // Tested in this order, so preparing runs only on a level that fits and has a player. When it
    // succeeds, the form and cells that drawPair needs are in place.
    const char* problem = level.tooLarge                       ? "is too large"
                          : level.playerCell < 0               ? "has no player"
                          : !prepared.prepare(workspace, true) ? "has no player inside its walls"
                                                               : nullptr;
    if (problem != nullptr) {
        std::fprintf(stderr, "krovane-inspect: %s %s\n", support::levelName(path, number).c_str(),
                     problem);
        return std::nullopt;
    }
    return prepared;
}

}  // namespace

// Nothing reaches standard output until both levels have loaded, and a failure in the first
// returns before the second file is read. One workspace serves both loads and then the comparison.
int drawPair(const std::vector<std::string>& args) {
    if (args.size() != 4) return usageError("--pair takes FILE LEVEL FILE LEVEL");
    canonical::CanonicalWorkspace workspace;
    std::optional<pipeline::PreparedLevel> a = loadLevel(args[0], args[1], workspace);
    if (!a) return BAD_ARGUMENTS;
    std::optional<pipeline::PreparedLevel> b = loadLevel(args[2], args[3], workspace);
    if (!b) return BAD_ARGUMENTS;
    const std::string nameA = support::levelName(args[0], a->level().levelNumber);
    const std::string nameB = support::levelName(args[2], b->level().levelNumber);
    const std::vector<std::string> rowsA = canonical::drawCanonical(a->form(), a->cells());
    const std::vector<std::string> rowsB = canonical::drawCanonical(b->form(), b->cells());
    std::size_t leftWidth = nameA.size();
    for (const std::string& row : rowsA) leftWidth = std::max(leftWidth, row.size());
    // A name of 10 characters over rows of 7 gives 14, so the right drawing starts after 14
    // characters on each line.
    leftWidth += 4;
    auto line = [leftWidth](const std::string& left, const std::string& right) {
        std::string text = left;
        // The subtraction cannot wrap, as each left text passed in is empty or was measured for
        // the width. With no right text the padding is left out, so no line ends in spaces.
        if (!right.empty()) text.append(leftWidth - left.size(), ' ').append(right);
        std::printf("%s\n", text.c_str());
    };
    line(nameA, nameB);
    line("", "");
    // Runs to the taller drawing: with 5 rows against 8, the last three lines have an empty left
    // side and the right one keeps its column.
    for (std::size_t i = 0; i < std::max(rowsA.size(), rowsB.size()); ++i) {
        line(i < rowsA.size() ? rowsA[i] : std::string(),
             i < rowsB.size() ? rowsB[i] : std::string());
    }
    line("", "");
    const index::EntryForm& formA = a->entry()->form;
    const index::EntryForm& formB = b->entry()->form;
    puzzle::PlayerReach reach(formA, a->cells(), workspace.walk());
    // The reach is built from the first level and asked about the second through a callback, which
    // leaves it to the comparison whether to ask. It borrows the workspace's walk, so the
    // workspace must outlive it.
    const puzzle::PuzzleDifference difference =
        puzzle::comparePuzzles(formA, formB, [&reach, &formB] { return reach.reaches(formB); });
    if (difference == puzzle::PuzzleDifference::None) {
        std::printf("The same puzzle.\n");
        return SUCCESS;
    }
    std::printf("Different puzzles: %s.\n",
                puzzle::describeDifference(difference, formA, formB).c_str());
    // A status of its own, so that a caller can tell two different puzzles from a level that could
    // not be loaded.
    return DIFFERENT;
}

}  // namespace krovane::inspect
