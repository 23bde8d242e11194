// Near duplicates across a library: pairs of levels whose areas differ in at
// most N cells at their closest placement, groups of levels on one board
// (whatever their boxes, goals and player), and groups of levels that are
// each other's reverse (boxes and goals swapped). Levels of one canonical
// layout are compared once, as one layout; only the pairs that pass cheap
// lower bounds (open cells, boxes, goals and widths each within N) have
// their placements searched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "audit/library_audit.h"
#include "audit/near_area.h"

namespace krovane {

enum class NearRelation { Similar, SameBoard, Reversed };

struct NearSettings {
    NearRelation relation = NearRelation::Similar;
    // --similar's N: pairs at most this many cells apart.
    std::int32_t limit = 0;
    // With `against`, the files before firstCheckedFile form the library: a
    // pair then needs a level from the later files, and its other level from
    // the library or earlier in the same file. Without, every pair counts.
    bool against = false;
    std::size_t firstCheckedFile = 0;
    unsigned workers = 0;
};

struct NearLevel {
    std::size_t file = 0;
    std::int64_t levelNumber = 0;
    std::int64_t firstLine = 0;
    std::int64_t lastLine = 0;
    // The form's orientation, to tell how two drawings lie.
    Symmetry orientation;
    std::size_t layout = 0;  // index into NearSearch::layouts
    AxialPoint player;       // in the layout's area
    std::int32_t canonicalWidth = 0;
    std::int32_t canonicalHeight = 0;
};

struct NearPair {
    std::size_t first = 0;  // indexes into NearSearch::levels, first < second
    std::size_t second = 0;
    CellDifferences differences;
    // Distance 0 with the players in different regions.
    bool playerElsewhere = false;
    // How the second level's drawing lies against the first's: the second
    // is the first under this symmetry, up to the differing cells.
    Symmetry symmetry;
    // Where the second's area lies over the first's, in the first's layout.
    Placement placement;
};

struct NearSearch {
    NearRelation relation = NearRelation::Similar;
    std::vector<std::string> files;  // in walk order
    std::int64_t levelsRead = 0;
    std::int64_t invalidLevels = 0;
    std::vector<NearArea> layouts;  // one per canonical layout
    std::vector<NearLevel> levels;  // valid levels in walk order
    // --similar: by distance, then by walk order of the first and second.
    std::vector<NearPair> pairs;
    // --same-board, --reversed: members in walk order, groups by their first.
    std::vector<std::vector<std::size_t>> groups;
    // --similar: pairs of different layouts whose placements were searched,
    // those left after the cheap bounds, so that tests can show both ran.
    std::uint64_t layoutPairsSearched = 0;
};

// Reads every level of `files` and searches them. A file that cannot be
// read counts with no levels and is handed to `unreadable` when one is given.
NearSearch searchNearDuplicates(std::vector<std::string> files, const NearSettings& settings,
                                const std::function<void(const std::string&)>& unreadable = {});

// The groups as the library audit's, for its text and JSON.
LibraryAudit nearGroupsAudit(const NearSearch& search);

// "Pair 1: distance 2 (1 wall, 1 box), the second turned 60 degrees clockwise"
// blocks, then "3 files, 12 levels read (1 invalid), 4 pairs".
std::string formatNearPairs(const NearSearch& search);
std::string nearPairsSummary(const NearSearch& search);

// "Pair 1: distance 2 (1 wall, 1 box), the second turned 60 degrees
// clockwise", for the text and the page.
std::string pairHeading(const NearPair& pair, std::size_t number);

// "1 wall, 2 boxes", or "player elsewhere".
std::string describeDifferences(const NearPair& pair);

}  // namespace krovane
