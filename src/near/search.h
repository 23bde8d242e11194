// Near duplicates across a library, between puzzles rather than copies: a
// puzzle is a class of levels that the tool counts as the same puzzle (what
// --groups groups; a level without a copy is a puzzle of one). --similar
// relates pairs of puzzles whose areas differ in few cells at their closest
// placement; --same-board and --reversed gather the puzzles of one board, or
// a board's puzzles and their reverses. Levels of one canonical layout are
// compared once, as one layout, and what is found is kept as compact
// records, written out one at a time (near_report.h, near_page.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "near/area.h"
#include "near/placement.h"

namespace krovane::near {

enum class NearRelation { Similar, SameBoard, Reversed };

struct NearSettings {
    NearRelation relation = NearRelation::Similar;
    // --similar's N: pairs at most this many cells apart (and at most a third
    // of the smaller area's open cells, so that tiny levels do not all pair).
    std::int32_t limit = 0;
    // With `against`, the files before firstCheckedFile form the library: a
    // relation then needs a level from the later files on one side, and on
    // the other a library level or an earlier one of the same file. Without,
    // every relation counts.
    bool against = false;
    std::size_t firstCheckedFile = 0;
    unsigned workers = 0;
    // --similar keeps only this many of the closest pairs (all are counted),
    // so that --limit bounds memory too.
    std::size_t keep = SIZE_MAX;
    // Called now and then from the calling thread while layouts are compared
    // (done, of all, relations found so far); for progress shown to people.
    std::function<void(std::uint64_t, std::uint64_t, std::uint64_t)> progress;
};

struct NearLevel {
    std::size_t file = 0;
    std::int64_t levelNumber = 0;
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    // The form's orientation, to tell how two drawings lie.
    canonical::Symmetry orientation;
    std::size_t layout = 0;  // index into NearSearch::layouts
    std::uint32_t puzzle = 0;
    canonical::AxialPoint player;  // in the layout's area
    std::int32_t canonicalWidth = 0;
    std::int32_t canonicalHeight = 0;
    std::string title;  // its Title key, else its title line (collection::displayTitle)
};

// One puzzle: its levels are NearSearch::members[first, first + count), in
// walk order, all of one layout.
struct NearPuzzle {
    std::size_t layout = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// Two puzzles within the limit, as a compact record: the puzzle whose first
// level comes first in walk order is `first`. The placement lays the second
// puzzle's layout over the first's.
struct PuzzlePair {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::int32_t offsetQ = 0;
    std::int32_t offsetR = 0;
    std::uint8_t walls = 0;
    std::uint8_t boxes = 0;
    std::uint8_t goals = 0;
    std::uint8_t symmetry = 0;  // Symmetry::index()
    // Distance 0: one layout, the players in different regions.
    bool playerElsewhere = false;

    CellDifferences differences() const { return {walls, boxes, goals}; }
    std::int32_t distance() const { return walls + boxes + goals; }
    AreaPlacement placement() const {
        return {canonical::Symmetry::fromIndex(symmetry), {offsetQ, offsetR}};
    }
};

// A group of --same-board or --reversed: its levels side by side, a side
// being one puzzle (--same-board) or the levels of one side of the reverse
// (--reversed), each side in walk order, sides in order of their first.
using NearGroup = std::vector<std::vector<std::size_t>>;

struct NearSearch {
    NearRelation relation = NearRelation::Similar;
    std::vector<std::string> files;  // in walk order
    std::int64_t levelsRead = 0;
    std::int64_t invalidLevels = 0;
    std::vector<NearArea> layouts;  // one per canonical layout
    std::vector<NearLevel> levels;  // valid levels in walk order
    std::vector<NearPuzzle> puzzles;
    std::vector<std::size_t> members;  // level indexes, puzzle by puzzle
    // --similar: by distance, then by walk order of the first and second;
    // the closest `keep` of all `pairsFound`.
    std::vector<PuzzlePair> pairs;
    std::uint64_t pairsFound = 0;
    // --same-board, --reversed: groups in order of their first level.
    std::vector<NearGroup> groups;

    std::span<const std::size_t> membersOf(std::uint32_t puzzle) const {
        const NearPuzzle& p = puzzles[puzzle];
        return {members.data() + p.first, p.count};
    }
    // A puzzle's first level in walk order, as an index and as the level.
    std::size_t firstMemberOf(std::uint32_t puzzle) const { return members[puzzles[puzzle].first]; }
    const NearLevel& firstLevelOf(std::uint32_t puzzle) const {
        return levels[firstMemberOf(puzzle)];
    }
};

// What the steps of --similar ruled out and left, so that tests can show
// each ran; nothing the tool reports reads them.
struct NearStatistics {
    // Pairs of different layouts whose placements were searched (those left
    // after the cheap bounds), and pairs of layouts on one board compared by
    // their contents alone.
    std::uint64_t layoutPairsSearched = 0;
    std::uint64_t boardPairsMerged = 0;
    // Pairs of layouts met through a line they share, when the bound is
    // small enough for that to pay (none otherwise).
    std::uint64_t layoutsMetByLines = 0;
    // Pairs of layouts ruled out by the line tokens one has and the other
    // lacks.
    std::uint64_t layoutsApartByTokens = 0;
    // Meeting through lines: pairs ruled out as no symmetry pairs each axis
    // of the first with one of the second's that shares one of its first
    // lines, the symmetries left out so for the pairs searched, and layouts
    // with too few lines along every axis to meet that way, which met every
    // layout in their band.
    std::uint64_t layoutsApartByAxes = 0;
    std::uint64_t symmetriesApartByAxes = 0;
    std::uint64_t layoutsWithoutLines = 0;
    // Meeting through the band: pairs of layouts ruled out as no symmetry
    // lays the open cells, boxes and goals of their lines close enough.
    std::uint64_t layoutsApartByContents = 0;

    NearStatistics& operator+=(const NearStatistics& other) {
        layoutPairsSearched += other.layoutPairsSearched;
        boardPairsMerged += other.boardPairsMerged;
        layoutsMetByLines += other.layoutsMetByLines;
        layoutsApartByTokens += other.layoutsApartByTokens;
        layoutsApartByAxes += other.layoutsApartByAxes;
        symmetriesApartByAxes += other.symmetriesApartByAxes;
        layoutsWithoutLines += other.layoutsWithoutLines;
        layoutsApartByContents += other.layoutsApartByContents;
        return *this;
    }
};

// Reads every level of `files` and searches them. A file that cannot be
// read counts with no levels and is handed to `unreadable` when one is given.
NearSearch searchNearDuplicates(std::vector<std::string> files, const NearSettings& settings,
                                const std::function<void(const std::string&)>& unreadable = {});
// The same, adding what its steps did to `statistics`.
NearSearch searchNearDuplicates(std::vector<std::string> files, const NearSettings& settings,
                                NearStatistics& statistics,
                                const std::function<void(const std::string&)>& unreadable = {});

// The largest distance reported for a pair whose smaller area has `open`
// cells: the limit, and at most a third of that area.
constexpr std::int32_t relativeLimit(std::int32_t limit, std::int32_t open) {
    return limit < open / 3 ? limit : open / 3;
}

// How the second puzzle's first level is drawn against the first's.
canonical::Symmetry drawingsRelation(const NearSearch& search, const PuzzlePair& pair);

}  // namespace krovane::near
