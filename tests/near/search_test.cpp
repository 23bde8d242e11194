#include "near/search.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <tuple>

#include "canonical/canonical_form.h"
#include "canonical/hex_walk.h"
#include "collection/collection_parser.h"
#include "hex_text.h"
#include "near/area_key.h"
#include "near/contents.h"
#include "near/known_levels.h"
#include "near/line_bounds.h"
#include "near/near_oracle.h"
#include "near/placement_search.h"
#include "puzzle/same_puzzle.h"
#include "report/near_json.h"
#include "report/near_page.h"
#include "report/near_text.h"
#include "test_support.h"

namespace krovane::near {
namespace {

using testing::Axial;
using testing::TextRows;

using testing::Blob;
using testing::randomBlob;
using testing::STEPS;

// Drawn turned and mirrored at random; spaces are floor, and text drops them.
TextRows drawn(std::mt19937& rng, const Blob& blob) {
    return testing::orientText(testing::axialToText(blob.cells), static_cast<int>(rng() % 6),
                               rng() % 2 == 0, static_cast<int>(rng() % 3));
}

// The kinds of variant a keeper meets, each of a known base.
Blob variantOf(std::mt19937& rng, const Blob& base, int kind) {
    Blob v = base;
    const auto someOpen = [&]() -> char& {
        return v.cells[v.open[1 + rng() % (v.open.size() - 1)]];
    };
    switch (kind) {
        case 0:  // k cells' contents changed
            for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) {
                char& c = someOpen();
                c = c == ' ' ? "$.*"[rng() % 3] : ' ';
            }
            break;
        case 1:  // a wall added (it may cut the area)
            someOpen() = '#';
            break;
        case 2:  // the board reused with new contents
            for (std::size_t i = 1; i < v.open.size(); ++i) v.cells[v.open[i]] = " $.* "[rng() % 5];
            break;
        case 3:  // the reverse
            for (auto& [at, c] : v.cells) c = c == '$' ? '.' : c == '.' ? '$' : c;
            break;
        default: {  // the player onto another floor cell, maybe another region
            char& c = someOpen();
            if (c == ' ') {
                v.cells[v.open[0]] = ' ';
                c = '@';
            }
            break;
        }
    }
    return v;
}

std::string collectionText(const std::vector<TextRows>& levels) {
    std::string text;
    for (const TextRows& rows : levels) {
        for (const std::string& row : rows) text += row + "\n";
        text += "\n";
    }
    return text;
}

using testing::KnownLevel;

struct Library {
    testing::TempDir dir;
    std::vector<std::string> files;
    std::vector<KnownLevel> levels;
};

// Bases with planted variants, in `fileCount` files.
void writeFiles(Library& library, const std::vector<std::vector<TextRows>>& files);

void writeLibrary(Library& library, std::uint32_t seed, int bases, int fileCount,
                  int fewestCells = 5) {
    std::mt19937 rng(seed);
    std::vector<std::vector<TextRows>> files(static_cast<std::size_t>(fileCount));
    for (int b = 0; b < bases; ++b) {
        const Blob base = randomBlob(rng, fewestCells + b % 9);
        files[rng() % files.size()].push_back(drawn(rng, base));
        for (int kind = 0; kind < 5; ++kind) {
            if (rng() % 3 == 0) continue;
            files[rng() % files.size()].push_back(drawn(rng, variantOf(rng, base, kind)));
        }
        // A cell shut in by boxes, and the level again with the player in it.
        Blob shut = base;
        const Axial cell = shut.open[shut.open.size() - 1];
        bool nextToPlayer = false;
        for (const Axial& step : STEPS) {
            const Axial n{cell.first + step.first, cell.second + step.second};
            nextToPlayer = nextToPlayer || n == shut.open[0];
            if (shut.cells.count(n) != 0 && shut.cells[n] != '#') shut.cells[n] = '$';
        }
        if (nextToPlayer || b % 2 != 0) continue;
        shut.cells[cell] = ' ';
        files[rng() % files.size()].push_back(drawn(rng, shut));
        shut.cells[shut.open[0]] = ' ';
        shut.cells[cell] = '@';
        files[rng() % files.size()].push_back(drawn(rng, shut));
    }
    writeFiles(library, files);
}

// A room whose zigzag sides let its mirror image come within two walls of
// it, with boxes and goals on random cells, corners too: two levels of the
// board may be closest through that near symmetry, where the cells it
// leaves uncovered count as walls only.
void writeRoomLibrary(Library& library, std::uint32_t seed, int levels) {
    std::mt19937 rng(seed);
    std::vector<TextRows> file;
    for (int l = 0; l < levels; ++l) {
        // Two boxes and two goals, on the first and last rows and columns.
        // Cells as characters: assigning short strings trips a false
        // -Wrestrict in MinGW's optimised build.
        std::string cells(35, '-');
        cells[0] = '@';
        for (int k = 0; k < 4; ++k) {
            const int edge[] = {1, 2, 5, 6, 7, 13, 14, 20, 21, 27, 28, 29, 33, 34};
            cells[static_cast<std::size_t>(edge[rng() % 14])] = k < 2 ? '$' : '.';
        }
        TextRows rows = {"  # # # # # # # #"};
        for (int r = 0; r < 5; ++r) {
            std::string row = r % 2 == 0 ? " #" : "  #";
            for (int c = 0; c < 7; ++c) {
                row += ' ';
                row += cells[static_cast<std::size_t>(r * 7 + c)];
            }
            rows.push_back(row + " #");
        }
        rows.push_back("  # # # # # # # #");
        file.push_back(rows);
    }
    writeFiles(library, {file});
}

void writeFiles(Library& library, const std::vector<std::vector<TextRows>>& files) {
    for (std::size_t f = 0; f < files.size(); ++f) {
        // Appended piece by piece: "f" + to_string(f) trips a false
        // -Wrestrict in MinGW's optimised build.
        std::string name = std::to_string(f);
        name.insert(name.begin(), 'f');
        name += ".hsb";
        library.files.push_back(library.dir.write(name, collectionText(files[f])));
    }
    library.levels = testing::knownLevels(library.files);
}

bool samePuzzle(const KnownLevel& a, const KnownLevel& b) {
    return puzzle::comparePuzzles(index::borrowForm(a.form), index::borrowForm(b.form), [&] {
               return a.region == b.region;
           }) == puzzle::PuzzleDifference::None;
}

using PairKey = std::tuple<std::size_t, std::int64_t, std::size_t, std::int64_t>;

// The pairs of levels the search's pairs of puzzles stand for, by file and
// level number, with distances: every level of the first puzzle with every
// level of the second that `allowed` lets through.
template <typename Allowed>
std::map<PairKey, int> reported(const NearSearch& search, const Allowed& allowed) {
    std::map<PairKey, int> pairs;
    for (const PuzzlePair& pair : search.pairs) {
        EXPECT_EQ(pair.playerElsewhere, pair.distance() == 0);
        EXPECT_LT(search.members[search.puzzles[pair.first].first],
                  search.members[search.puzzles[pair.second].first]);
        for (const std::size_t x : search.membersOf(pair.first)) {
            for (const std::size_t y : search.membersOf(pair.second)) {
                const NearLevel& a = search.levels[std::min(x, y)];
                const NearLevel& b = search.levels[std::max(x, y)];
                if (!allowed(a.file, b.file)) continue;
                EXPECT_TRUE(pairs
                                .emplace(PairKey{a.file, a.levelNumber, b.file, b.levelNumber},
                                         pair.distance())
                                .second);
            }
        }
    }
    return pairs;
}

// --similar at `limit` over the library's files, adding what its steps did
// to `statistics`.
NearSearch similarAt(const Library& library, std::int32_t limit, NearStatistics& statistics) {
    NearSettings settings;
    settings.limit = limit;
    return searchNearDuplicates(library.files, settings, statistics);
}
NearSearch similarAt(const Library& library, std::int32_t limit) {
    NearStatistics statistics;
    return similarAt(library, limit, statistics);
}

// Every pair reported, whichever files its levels are in.
std::map<PairKey, int> reportedPairs(const NearSearch& search) {
    return reported(search, [](std::size_t, std::size_t) { return true; });
}

// The search's puzzles are exactly the classes of the same puzzle, each in
// walk order.
void expectPuzzlesAreTheSamePuzzleClasses(const NearSearch& search, const Library& library) {
    std::map<std::pair<std::size_t, std::int64_t>, const KnownLevel*> known;
    for (const KnownLevel& level : library.levels) known[{level.file, level.number}] = &level;
    const auto knownOf = [&](std::size_t m) {
        return known.at({search.levels[m].file, search.levels[m].levelNumber});
    };
    for (std::size_t x = 0; x < search.levels.size(); ++x) {
        for (std::size_t y = x + 1; y < search.levels.size(); ++y) {
            ASSERT_EQ(search.levels[x].puzzle == search.levels[y].puzzle,
                      samePuzzle(*knownOf(x), *knownOf(y)));
        }
    }
    for (std::uint32_t p = 0; p < search.puzzles.size(); ++p) {
        const std::span<const std::size_t> members = search.membersOf(p);
        EXPECT_TRUE(std::is_sorted(members.begin(), members.end()));
        for (const std::size_t m : members) EXPECT_EQ(search.levels[m].puzzle, p);
    }
}

// Against the oracle: every pair of puzzles within N and a third of the
// smaller area, at each of `limits`, with and without --against.
void expectSimilarAsTheOracle(const Library& library, const std::vector<std::int32_t>& limits,
                              bool largeAreas) {
    const std::size_t n = library.levels.size();
    // The oracle distance of every pair, once.
    std::map<std::pair<std::size_t, std::size_t>, int> distance;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            distance[{i, j}] =
                testing::oracleDistance(library.levels[i].area, library.levels[j].area);
        }
    }
    const auto key = [&](std::size_t i, std::size_t j) {
        return PairKey{library.levels[i].file, library.levels[i].number, library.levels[j].file,
                       library.levels[j].number};
    };
    int cutByTheRelativeBound = 0;
    NearStatistics total;
    // Layouts were met through a shared line at small bounds, and through
    // the band at large ones.
    std::set<std::int32_t> byLines, byBand;
    for (const std::int32_t limit : limits) {
        // Without --against every pair counts; against the first file, a
        // pair needs a level of the later files, and a library level or an
        // earlier one of its own file.
        for (const bool against : {false, true}) {
            const auto allowed = [against](std::size_t a, std::size_t b) {
                if (!against) return true;
                if (a == 0 && b == 0) return false;
                return (a == 0) != (b == 0) || a == b;
            };
            std::map<PairKey, int> expected;
            std::set<int> distances;
            for (const auto& [ij, d] : distance) {
                const KnownLevel& a = library.levels[ij.first];
                const KnownLevel& b = library.levels[ij.second];
                if (d > limit || (d == 0 && samePuzzle(a, b)) || !allowed(a.file, b.file)) {
                    continue;
                }
                const auto smaller = static_cast<int>(std::min(a.area.size(), b.area.size()));
                if (3 * d > smaller) {
                    ++cutByTheRelativeBound;
                    continue;
                }
                expected[key(ij.first, ij.second)] = d;
                distances.insert(d);
            }
            for (const unsigned workers : {0u, 2u}) {
                NearSettings settings;
                settings.limit = limit;
                settings.workers = workers;
                settings.against = against;
                settings.firstCheckedFile = against ? 1 : 0;
                NearStatistics statistics;
                const NearSearch search = searchNearDuplicates(library.files, settings, statistics);
                EXPECT_EQ(reported(search, allowed), expected)
                    << "limit " << limit << ", against " << against << ", workers " << workers;
                if (limit == 0 && !against && workers == 0) {
                    expectPuzzlesAreTheSamePuzzleClasses(search, library);
                }
                // The bounds left some layout pairs to the placement search
                // (at N = 0 only layouts of one board can meet, which the
                // merge compares), and kept it from all of them.
                EXPECT_GT(statistics.layoutPairsSearched + (limit == 0 ? 1 : 0), 0u);
                EXPECT_LT(statistics.layoutPairsSearched,
                          search.layouts.size() * (search.layouts.size() - 1) / 2);
                (statistics.layoutsMetByLines > 0 ? byLines : byBand).insert(limit);
                total += statistics;
            }
            // The library holds pairs at every distance up to the limit.
            if (!against && limit <= 4 && !largeAreas) {
                EXPECT_EQ(static_cast<int>(distances.size()), limit + 1);
            }
        }
    }
    // Levels on one board were compared by their contents alone, and the
    // line tokens one layout lacks ruled pairs out.
    EXPECT_GT(total.boardPairsMerged, 0u);
    EXPECT_GT(total.layoutsApartByTokens, 0u);
    // Pairs met through the band were ruled out by what their lines hold.
    EXPECT_GT(total.layoutsApartByContents, 0u);
    if (largeAreas) {
        // Layouts met through lines were searched under only the
        // symmetries that pair axes whose first lines meet.
        EXPECT_GT(total.symmetriesApartByAxes, 0u);
        EXPECT_TRUE(byLines.count(1) != 0 && byLines.count(2) != 0);
        EXPECT_TRUE(byBand.count(8) != 0);
    } else {
        EXPECT_GT(cutByTheRelativeBound, 0);
        EXPECT_TRUE(byBand.count(16) != 0);
    }
}

// Small areas, where layouts are met through the band of counts, and larger
// ones, where at small bounds they are met through a line they share.
TEST(NearDuplicates, SimilarFindsExactlyThePairsWithinTheLimit) {
    struct Case {
        std::uint32_t seed;
        int bases;
        int fewestCells;
        std::vector<std::int32_t> limits;
    };
    for (const Case& c : {Case{19, 24, 5, {0, 2, 4, 8, 16}}, Case{7, 10, 22, {1, 2, 4, 8}}}) {
        Library library;
        writeLibrary(library, c.seed, c.bases, 3, c.fewestCells);
        expectSimilarAsTheOracle(library, c.limits, c.fewestCells > 5);
    }
}

// Levels of one board whose closest placement may be the board's near
// symmetry (two walls apart): the merge of their contents equals the
// reference whichever way the board lies over itself.
TEST(NearDuplicates, LevelsOfOneBoardAsTheOracleWhereTheBoardNearlyMirrors) {
    Library library;
    writeRoomLibrary(library, 7, 40);
    const std::size_t n = library.levels.size();
    for (const std::int32_t limit : {4, 8}) {
        std::map<PairKey, int> expected;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                const KnownLevel& a = library.levels[i];
                const KnownLevel& b = library.levels[j];
                const int d = testing::oracleDistance(a.area, b.area);
                if (d > limit || 3 * d > static_cast<int>(a.area.size()) ||
                    (d == 0 && samePuzzle(a, b))) {
                    continue;
                }
                expected[{a.file, a.number, b.file, b.number}] = d;
            }
        }
        NearStatistics statistics;
        const NearSearch search = similarAt(library, limit, statistics);
        EXPECT_EQ(reportedPairs(search), expected) << "limit " << limit;
        EXPECT_GT(statistics.boardPairsMerged, 0u);
        EXPECT_GT(expected.size(), 20u);
    }
}

TEST(NearDuplicates, DistanceIsSymmetricZeroForEqualAreasAndAtMostTheIdentityPlacement) {
    Library library;
    writeLibrary(library, 5, 16, 1);
    // The search's own layouts: one per canonical layout.
    const NearSearch search = similarAt(library, 0);
    PlacementStatistics statistics;
    PlacementSearch placements(&statistics);
    int nearOnes = 0;
    // The line-count bound that screens pairs never rules out a near one,
    // and rules out some far ones.
    int ruledOut = 0;
    for (std::size_t i = 0; i < search.layouts.size(); ++i) {
        for (std::size_t j = i + 1; j < search.layouts.size(); ++j) {
            const NearArea& a = search.layouts[i];
            const NearArea& b = search.layouts[j];
            const CellDifferences identity = compareAt(a, b, {}, CellView::Contents);
            testing::OracleArea oracleA, oracleB;
            for (const AreaCell& cell : a.cells)
                oracleA[{cell.at().q, cell.at().r}] = cell.contents();
            for (const AreaCell& cell : b.cells)
                oracleB[{cell.at().q, cell.at().r}] = cell.contents();
            const int oracle = testing::oracleDistance(oracleA, oracleB);
            for (const int limit : {2, 8}) {
                const bool mayMatch = linesMayMatch(a, b, limit);
                ASSERT_TRUE(mayMatch || oracle > limit) << i << " " << j << " " << limit;
                ruledOut += mayMatch ? 0 : 1;
            }
            ClosestPlacement ab, ba;
            const bool foundAB = placements.closest(a, b, 16, CellView::Contents, ab);
            const bool foundBA = placements.closest(b, a, 16, CellView::Contents, ba);
            ASSERT_EQ(foundAB, foundBA);
            ASSERT_EQ(foundAB, oracle <= 16);
            if (!foundAB) {
                EXPECT_GT(identity.total(), 16);
                continue;
            }
            EXPECT_EQ(ab.differences.total(), oracle);
            EXPECT_EQ(ab.differences.total(), ba.differences.total());
            EXPECT_LE(ab.differences.total(), identity.total());
            EXPECT_EQ(ab.differences.total() == 0,
                      areaKey(a, CellView::Contents) == areaKey(b, CellView::Contents));
            // Recounted at the placement found, the count is the same.
            EXPECT_EQ(compareAt(a, b, ab.placement, CellView::Contents), ab.differences);
            nearOnes += ab.differences.total() > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(nearOnes, 20);
    EXPECT_GT(ruledOut, 20);
    // Small areas' line counts fit a byte a line.
    EXPECT_GT(statistics.shiftsInBytes, 0u);
    EXPECT_EQ(statistics.shiftsInTwoBytes, 0u);
    EXPECT_GT(statistics.placementsCompared, 0u);
}

// What the lines hold (open cells, boxes and goals, line by line at each
// shift) never rules out a symmetry that lays B within the limit, and rules
// out others, beyond what the largest line counts do: on small areas, and
// on larger ones with axes of more than one block of lines.
TEST(NearDuplicates, LineContentsKeepEverySymmetryThatComesWithinTheLimit) {
    for (const int fewestCells : {5, 60}) {
        SCOPED_TRACE(fewestCells);
        Library library;
        writeLibrary(library, 5, 12, 1, fewestCells);
        const std::vector<NearArea>& areas = similarAt(library, 0).layouts;
        bool longAxis = false;
        for (const NearArea& area : areas) {
            for (const AxisLines& lines : area.lines) longAxis = longAxis || lines.length > 16;
        }
        EXPECT_EQ(longAxis, fewestCells > 5);
        PlacementSearch placements;
        near::ContentBound bound;
        int ruledOut = 0, beyondLargestLines = 0;
        for (const std::int32_t limit : {2, 8, 16}) {
            const near::LineContents contents(areas, limit);
            for (std::size_t i = 0; i < areas.size(); ++i) {
                bound.setA(contents, i, areas[i], limit);
                placements.setA(areas[i], limit, CellView::Contents);
                for (std::size_t j = 0; j < areas.size(); ++j) {
                    if (j == i) continue;
                    const std::uint16_t left = bound.symmetriesLeft(j, areas[j]);
                    beyondLargestLines += left == 0 && linesMayMatch(areas[i], areas[j], limit);
                    for (std::size_t k = 0; k < canonical::ALL_SYMMETRIES.size(); ++k) {
                        ClosestPlacement found;
                        const bool within = placements.closestTo(
                            areas[j], found, static_cast<std::uint16_t>(1u << k));
                        const bool isLeft = (left >> k & 1u) != 0;
                        ASSERT_TRUE(isLeft || !within) << i << " " << j << " " << k << " " << limit;
                        ruledOut += isLeft ? 0 : 1;
                    }
                }
            }
        }
        EXPECT_GT(ruledOut, 0);
        EXPECT_GT(beyondLargestLines, 20);
    }
}

// Large levels, each with a variant that has a wall more, drawn turned and
// mirrored at random: the layouts meet through their lines, and each pair
// is searched under only the symmetries that pair axes whose first lines
// meet. Whichever way the two lie, the one relating them is among those.
TEST(NearDuplicates, LayoutsMetThroughLinesFindTheirVariantsWhicheverWayTheyLie) {
    std::mt19937 rng(23);
    std::vector<TextRows> file;
    for (int b = 0; b < 40; ++b) {
        const Blob base = randomBlob(rng, 22 + b % 9);
        file.push_back(drawn(rng, base));
        file.push_back(drawn(rng, variantOf(rng, base, 1)));
    }
    // A strip two rows high, too few lines along one axis to share one,
    // and the strip with a corner walled.
    Blob strip;
    for (int q = -1; q <= 15; ++q) {
        for (int r = -1; r <= 2; ++r) strip.cells[{q, r}] = '#';
    }
    for (int q = 0; q < 15; ++q) {
        for (int r = 0; r < 2; ++r)
            strip.cells[{q, r}] = q == 0 && r == 0 ? '@' : "-$."[(q + r) % 3];
    }
    file.push_back(drawn(rng, strip));
    strip.cells[{14, 1}] = '#';
    file.push_back(drawn(rng, strip));
    Library library;
    writeFiles(library, {file});
    NearStatistics statistics;
    const NearSearch search = similarAt(library, 2, statistics);
    const std::map<PairKey, int> pairs = reportedPairs(search);
    std::map<std::int64_t, const KnownLevel*> byNumber;
    for (const KnownLevel& level : library.levels) byNumber[level.number] = &level;
    int checked = 0;
    for (std::int64_t number = 1; number < 82; number += 2) {
        if (byNumber.count(number) == 0 || byNumber.count(number + 1) == 0) continue;
        const KnownLevel& a = *byNumber[number];
        const KnownLevel& b = *byNumber[number + 1];
        const int d = testing::oracleDistance(a.area, b.area);
        const auto smaller = static_cast<int>(std::min(a.area.size(), b.area.size()));
        if (d == 0 || d > 2 || 3 * d > smaller) continue;
        const auto found = pairs.find(PairKey{0, number, 0, number + 1});
        ASSERT_NE(found, pairs.end()) << "levels " << number << " and " << number + 1;
        EXPECT_EQ(found->second, d);
        ++checked;
    }
    EXPECT_GT(checked, 20);
    EXPECT_EQ(pairs.count(PairKey{0, 81, 0, 82}), 1u);
    EXPECT_GT(statistics.layoutsMetByLines, 0u);
    EXPECT_GT(statistics.symmetriesApartByAxes, 0u);
}

// A hexagonal room of `radius` rings of floor about the player, walled.
std::map<Axial, char> hexagonRoom(int radius) {
    std::map<Axial, char> room;
    for (int q = -radius - 1; q <= radius + 1; ++q) {
        for (int r = -radius - 1; r <= radius + 1; ++r) {
            const int ring = std::max({std::abs(q), std::abs(r), std::abs(q + r)});
            if (ring <= radius + 1) room[{q, r}] = ring <= radius ? '-' : '#';
        }
    }
    room[{0, 0}] = '@';
    return room;
}

// A hexagon of seven lines along each axis (4, 5, 6, 7, 6, 5 and 4 cells)
// laid on itself at a bound of eight: only one line at either end holds at
// most eight cells, so a shift of two lines either way leaves at least nine
// cells uncovered, and only the shifts of one line or none are compared.
// Corridors of 40 and 28 cells, one to a line along two axes (a box and a
// goal by the player in both), at a bound of 12 are close only laid start
// to start or end to end, which leaves twelve lines at the other end
// uncovered, more than are summed in one step.
TEST(NearDuplicates, ShiftsThatUncoverTooManyCellsAtTheEndsAreNotCompared) {
    Library library;
    writeFiles(library, {{testing::axialToText(hexagonRoom(3))}});
    const NearSearch search = similarAt(library, 0);
    ASSERT_EQ(search.layouts.size(), 1u);
    const NearArea& hexagon = search.layouts.front();
    ASSERT_EQ(hexagon.open(), 37);
    const auto corridor = [](int length) {
        std::map<Axial, char> cells;
        for (int q = 0; q < length; ++q) {
            for (const Axial& step : STEPS) cells[{q + step.first, step.second}] = '#';
        }
        for (int q = 0; q < length; ++q) cells[{q, 0}] = q == 0 ? '@' : '-';
        cells[{2, 0}] = '$';
        cells[{3, 0}] = '.';
        return testing::axialToText(cells);
    };
    Library corridors;
    writeFiles(corridors, {{corridor(40), corridor(28)}});
    const NearSearch both = similarAt(corridors, 0);
    ASSERT_EQ(both.layouts.size(), 2u);
    const bool longFirst = both.layouts[0].open() > both.layouts[1].open();
    const NearArea* const corridor40 = &both.layouts[longFirst ? 0 : 1];
    const NearArea* const corridor28 = &both.layouts[longFirst ? 1 : 0];
    ASSERT_EQ(corridor40->open(), 40);

    // The lines from each end within the limit, along every axis alike (but
    // a corridor's single line along its length): within the eight summed
    // at once, past them, all of them, and none.
    struct EndCase {
        const NearArea* area;
        std::int32_t limit;
        std::int32_t ends;  // from each end
    };
    for (const EndCase& c :
         {EndCase{&hexagon, 8, 1}, EndCase{&hexagon, 9, 2}, EndCase{&hexagon, 36, 6},
          EndCase{&hexagon, 37, 7}, EndCase{&hexagon, 3, 0}, EndCase{&hexagon, -1, 0},
          EndCase{&hexagon, 40000, 7}, EndCase{corridor40, 12, 12}, EndCase{corridor28, 30, 28},
          EndCase{corridor40, 40000, 40}}) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(::testing::Message()
                         << c.area->open() << " cells, limit " << c.limit << ", axis " << axis);
            const std::int32_t ends = c.area->lines[axis].length > 1 ? c.ends
                                      : c.area->open() <= c.limit    ? 1
                                                                     : 0;
            EXPECT_EQ(endLinesWithin(*c.area, axis, c.limit), (std::array{ends, ends}));
        }
    }
    // The shifts those leave: one line either way for the hexagon on
    // itself; for the corridors, from start to start to end to end, the
    // shorter's first line past the longer's or before it.
    struct ShiftCase {
        std::int32_t ends;  // of A and B, from each end
        std::int32_t linesA, linesB;
        std::int32_t first, last;
    };
    for (const ShiftCase& c :
         {ShiftCase{1, 7, 7, -1, 1}, ShiftCase{12, 40, 28, 0, 12}, ShiftCase{12, 28, 40, -12, 0}}) {
        const ShiftRange shifts =
            shiftsByEnds({c.ends, c.ends}, {c.ends, c.ends}, c.linesA, c.linesB);
        EXPECT_EQ(std::make_pair(shifts.first, shifts.last), std::make_pair(c.first, c.last))
            << c.linesA << " lines against " << c.linesB;
    }

    PlacementStatistics statistics;
    PlacementSearch placements(&statistics);
    ClosestPlacement found;
    ASSERT_TRUE(placements.closest(hexagon, hexagon, 8, CellView::Contents, found));
    EXPECT_EQ(found.differences.total(), 0);
    EXPECT_GT(statistics.shiftsInBytes, 0u);
    for (const bool longAsA : {true, false}) {
        const NearArea& a = longAsA ? *corridor40 : *corridor28;
        const NearArea& b = longAsA ? *corridor28 : *corridor40;
        ASSERT_TRUE(placements.closest(a, b, 12, CellView::Contents, found)) << longAsA;
        EXPECT_EQ(found.differences.total(), 12);
        EXPECT_FALSE(placements.closest(a, b, 11, CellView::Contents, found));
    }
}

// A hexagon of seven lines along each axis, and the hexagon with one wall
// and six boxes on cells that cross every one of its lines: the two share
// no line, and at a bound of eight lines are too few to be sure they
// would. Among large levels, where layouts meet through shared lines, the
// pair is still found, as the hexagon meets every layout in its band.
TEST(NearDuplicates, AreasWithTooFewLinesToShareOneMeetTheirBand) {
    std::mt19937 rng(5);
    std::vector<TextRows> file;
    for (int b = 0; b < 12; ++b) {
        const Blob blob = randomBlob(rng, 400);
        file.push_back(drawn(rng, blob));
        file.push_back(drawn(rng, variantOf(rng, blob, 1)));  // a wall added
    }
    const std::map<Axial, char> hexagon = hexagonRoom(3);
    std::map<Axial, char> crossed = hexagon;
    // Every q, r and s from -3 to 3 once.
    for (const Axial& cell :
         {Axial{-3, 0}, Axial{-1, 2}, Axial{0, 3}, Axial{1, -3}, Axial{2, -2}, Axial{3, -1}}) {
        crossed[cell] = '$';
    }
    crossed[{-2, 1}] = '#';
    file.push_back(testing::axialToText(hexagon));
    file.push_back(testing::axialToText(crossed));
    Library library;
    writeFiles(library, {file});
    NearStatistics statistics;
    const std::map<PairKey, int> pairs = reportedPairs(similarAt(library, 8, statistics));
    const auto found = pairs.find(PairKey{0, 25, 0, 26});
    ASSERT_NE(found, pairs.end());
    EXPECT_EQ(found->second, 7);
    EXPECT_GT(statistics.layoutsMetByLines, 0u);
    EXPECT_GT(statistics.layoutsWithoutLines, 0u);
}

// Corridors with a box more, three cells fewer, or a box taken for a goal:
// the distances come out as plainly whatever way the line counts are
// compared. At 300 cells one line holds more than a byte counts, so they
// are compared two bytes a line; at 40 a byte a line, with more than
// sixteen lines along two axes.
TEST(NearDuplicates, CorridorsLongerThanAByteCountsAreComparedToo) {
    std::mt19937 rng(11);
    const auto corridor = [&rng](int length, const std::map<int, char>& contents) {
        std::map<Axial, char> cells;
        for (int q = 0; q < length; ++q) {
            for (const Axial& step : STEPS) cells[{q + step.first, step.second}] = '#';
        }
        for (int q = 0; q < length; ++q) {
            const auto it = contents.find(q);
            cells[{q, 0}] = q == 0 ? '@' : it != contents.end() ? it->second : '-';
        }
        return testing::orientText(testing::axialToText(cells), static_cast<int>(rng() % 6),
                                   rng() % 2 == 0);
    };
    struct Case {
        int length;
        int at[6];  // two boxes, two goals, the box added, the goal that replaces one
        bool inBytes;
    };
    for (const Case& c :
         {Case{300, {10, 50, 20, 60, 90, 120}, false}, Case{40, {5, 25, 10, 30, 33, 35}, true}}) {
        SCOPED_TRACE(c.length);
        const std::map<int, char> base = {
            {c.at[0], '$'}, {c.at[1], '$'}, {c.at[2], '.'}, {c.at[3], '.'}};
        std::map<int, char> oneMoreBox = base, boxForGoal = base;
        oneMoreBox[c.at[4]] = '$';
        boxForGoal.erase(c.at[1]);
        boxForGoal[c.at[5]] = '.';
        // By (open cells, boxes, goals): the base, a box added, the base
        // three cells shorter, and a box taken for a goal added.
        const int n = c.length;
        const std::map<std::tuple<int, int, int>, int> kinds = {
            {{n, 2, 2}, 0}, {{n, 3, 2}, 1}, {{n - 3, 2, 2}, 2}, {{n, 1, 3}, 3}};
        const int apart[4][4] = {{0, 1, 3, 2}, {1, 0, 4, 3}, {3, 4, 0, 5}, {2, 3, 5, 0}};
        Library library;
        writeFiles(library, {{corridor(n, base), corridor(n, oneMoreBox), corridor(n - 3, base),
                              corridor(n, boxForGoal)}});
        const NearSearch search = similarAt(library, 0);
        ASSERT_EQ(search.layouts.size(), 4u);
        const auto kindOf = [&kinds](const NearArea& area) {
            return kinds.at({area.open(), area.boxes, area.goals});
        };
        PlacementStatistics statistics;
        PlacementSearch placements(&statistics);
        for (const NearArea& a : search.layouts) {
            for (const NearArea& b : search.layouts) {
                ClosestPlacement found;
                ASSERT_TRUE(placements.closest(a, b, 8, CellView::Contents, found));
                EXPECT_EQ(found.differences.total(), apart[kindOf(a)][kindOf(b)]);
                EXPECT_EQ(compareAt(a, b, found.placement, CellView::Contents), found.differences);
            }
        }
        EXPECT_EQ(c.inBytes ? statistics.shiftsInTwoBytes : statistics.shiftsInBytes, 0u);
        EXPECT_GT(c.inBytes ? statistics.shiftsInBytes : statistics.shiftsInTwoBytes, 0u);
    }
}

}  // namespace
}  // namespace krovane::near

namespace krovane::near {
namespace {

TEST(Symmetry, ComposesAndInvertsAsItsPointMaps) {
    const canonical::hex::DoubledPoint points[] = {{2, 0}, {1, 1}, {-3, 5}, {4, -2}};
    for (const canonical::Symmetry first : canonical::ALL_SYMMETRIES) {
        for (const canonical::Symmetry then : canonical::ALL_SYMMETRIES) {
            for (const canonical::hex::DoubledPoint p : points) {
                EXPECT_EQ(then.after(first).apply(p), then.apply(first.apply(p)));
            }
        }
        for (const canonical::hex::DoubledPoint p : points)
            EXPECT_EQ(first.inverse().apply(first.apply(p)), p);
    }
    // Clockwise with rows downward: a step right turns into a step down-right.
    EXPECT_EQ((canonical::Symmetry{1, false}.apply(canonical::AxialPoint{1, 0})),
              (canonical::AxialPoint{0, 1}));
    EXPECT_EQ((canonical::Symmetry{1, true}.describe()),
              "mirrored top to bottom and turned 60 degrees clockwise");
}

// The groups of --same-board and --reversed hold exactly the levels that
// the oracle relates: members of one group are related to one another
// through the group, and every related pair that is not one puzzle lies in
// one group.
TEST(NearDuplicates, GroupsHoldExactlyTheOraclesRelatedLevels) {
    Library library;
    writeLibrary(library, 23, 30, 2);
    const std::size_t n = library.levels.size();
    std::map<std::pair<std::size_t, std::int64_t>, std::size_t> index;
    for (std::size_t i = 0; i < n; ++i)
        index[{library.levels[i].file, library.levels[i].number}] = i;
    for (const NearRelation relation : {NearRelation::SameBoard, NearRelation::Reversed}) {
        NearSettings settings;
        settings.relation = relation;
        settings.workers = 2;
        const NearSearch search = searchNearDuplicates(library.files, settings);
        std::vector<int> groupOf(n, -1);
        for (std::size_t g = 0; g < search.groups.size(); ++g) {
            for (const std::vector<std::size_t>& side : search.groups[g]) {
                for (const std::size_t m : side) {
                    const NearLevel& level = search.levels[m];
                    groupOf[index.at({level.file, level.levelNumber})] = static_cast<int>(g);
                }
            }
        }
        int related = 0;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                const KnownLevel& a = library.levels[i];
                const KnownLevel& b = library.levels[j];
                // Equal boards have equal sizes; equal contents and reverses
                // share a board.
                const bool board =
                    a.area.size() == b.area.size() &&
                    testing::oracleDistance(a.area, b.area, testing::OracleView::Board) == 0;
                const bool same = board && testing::oracleDistance(a.area, b.area) == 0;
                const bool reversed =
                    board &&
                    testing::oracleDistance(a.area, b.area, testing::OracleView::Reversed) == 0;
                if (relation == NearRelation::SameBoard) {
                    // One board, and not one puzzle.
                    if (groupOf[i] >= 0 && groupOf[i] == groupOf[j]) {
                        EXPECT_TRUE(board);
                    }
                    if (board && !samePuzzle(a, b)) {
                        ++related;
                        EXPECT_TRUE(groupOf[i] >= 0 && groupOf[i] == groupOf[j]) << i << " " << j;
                    }
                } else {
                    // Each other's reverse, or equal contents on one side.
                    if (groupOf[i] >= 0 && groupOf[i] == groupOf[j]) {
                        EXPECT_TRUE(reversed || same);
                    }
                    if (reversed && !same) {
                        ++related;
                        EXPECT_TRUE(groupOf[i] >= 0 && groupOf[i] == groupOf[j]) << i << " " << j;
                    }
                }
            }
        }
        EXPECT_GT(related, 5);
        // Two sides at least; a side of --same-board is one puzzle.
        for (const NearGroup& group : search.groups) {
            EXPECT_GE(group.size(), 2u);
            for (const std::vector<std::size_t>& side : group) {
                EXPECT_TRUE(std::is_sorted(side.begin(), side.end()));
                if (relation != NearRelation::SameBoard) continue;
                for (const std::size_t m : side) {
                    EXPECT_EQ(search.levels[m].puzzle, search.levels[side[0]].puzzle);
                }
            }
        }
    }
}

// Against a library (the first file), a group holds exactly the levels that
// have a related level on another side which --against lets them meet: a
// library level with a level of the second file, or two of the second.
TEST(NearDuplicates, GroupsAgainstALibraryHoldExactlyTheLevelsWithAPartner) {
    Library library;
    writeLibrary(library, 23, 30, 2);
    const std::size_t n = library.levels.size();
    for (const NearRelation relation : {NearRelation::SameBoard, NearRelation::Reversed}) {
        NearSettings settings;
        settings.relation = relation;
        settings.against = true;
        settings.firstCheckedFile = 1;
        const NearSearch search = searchNearDuplicates(library.files, settings);
        std::set<std::pair<std::size_t, std::int64_t>> grouped;
        for (const NearGroup& group : search.groups) {
            for (const std::vector<std::size_t>& side : group) {
                for (const std::size_t m : side) {
                    grouped.insert({search.levels[m].file, search.levels[m].levelNumber});
                }
            }
        }
        std::set<std::pair<std::size_t, std::int64_t>> expected;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                const KnownLevel& a = library.levels[i];
                const KnownLevel& b = library.levels[j];
                if (i == j || (a.file == 0 && b.file == 0)) continue;
                const bool board =
                    a.area.size() == b.area.size() &&
                    testing::oracleDistance(a.area, b.area, testing::OracleView::Board) == 0;
                const bool related =
                    relation == NearRelation::SameBoard
                        ? board && !samePuzzle(a, b)
                        : board &&
                              testing::oracleDistance(a.area, b.area,
                                                      testing::OracleView::Reversed) == 0 &&
                              testing::oracleDistance(a.area, b.area) != 0;
                if (related) expected.insert({a.file, a.number});
            }
        }
        EXPECT_EQ(grouped, expected);
        EXPECT_GT(expected.size(), 3u);
    }
}

// The examples: a library and variants of its levels, reported pair by pair.
TEST(NearDuplicates, ReportsPairsWithTheirDifferencesAndSymmetry) {
    const std::string examples = KROVANE_EXAMPLES_DIR;
    NearSettings settings;
    settings.limit = 2;
    const NearSearch search = searchNearDuplicates(
        {examples + "/Collections/classic/starter.hsb", examples + "/Collections/extra/tricky.hsb",
         examples + "/variants.hsb", examples + "/new-levels.hsb"},
        settings);
    std::string text;
    report::writeNearText(search, SIZE_MAX, [&text](std::string_view part) { text += part; });
    for (std::size_t at; (at = text.find(examples + "/")) != std::string::npos;) {
        text.erase(at, examples.size() + 1);
    }
    // Nine pairs of levels are five pairs of puzzles: each side lists its
    // copies, with their titles.
    EXPECT_EQ(text,
              "Pair 1: distance 0 (player elsewhere), the second as drawn\n"
              "  Collections/extra/tricky.hsb level 1 (lines 4 - 8)  Delta\n"
              "  and\n"
              "  new-levels.hsb level 4 (lines 30 - 34)  Delta with the player behind the boxes\n"
              "\n"
              "Pair 2: distance 1 (1 wall), the second turned 120 degrees clockwise\n"
              "  Collections/classic/starter.hsb level 3 (lines 17 - 22)  Charlie\n"
              "  new-levels.hsb level 3 (lines 19 - 27)  Charlie turned, player elsewhere in the "
              "same region\n"
              "  and\n"
              "  variants.hsb level 4 (lines 23 - 31)  Charlie turned, a wall added\n"
              "\n"
              "Pair 3: distance 2 (2 boxes), the second as drawn\n"
              "  Collections/classic/starter.hsb level 1 (lines 4 - 8)  Alpha\n"
              "  new-levels.hsb level 1 (lines 4 - 10)  Alpha turned by 120 degrees\n"
              "  and\n"
              "  variants.hsb level 1 (lines 4 - 8)  Alpha with a box moved\n"
              "\n"
              "Pair 4: distance 2 (2 goals), the second mirrored top to bottom\n"
              "  Collections/classic/starter.hsb level 2 (lines 11 - 14)  Bravo\n"
              "  new-levels.hsb level 2 (lines 13 - 16)  Bravo mirrored\n"
              "  and\n"
              "  variants.hsb level 2 (lines 11 - 14)  Bravo mirrored, a goal moved\n"
              "\n"
              "Pair 5: distance 2 (2 walls), the second turned 180 degrees clockwise\n"
              "  Collections/classic/starter.hsb level 2 (lines 11 - 14)  Bravo\n"
              "  new-levels.hsb level 2 (lines 13 - 16)  Bravo mirrored\n"
              "  and\n"
              "  variants.hsb level 3 (lines 17 - 20)  Bravo reversed\n"
              "\n"
              "4 files, 18 levels read (2 invalid), 5 pairs\n");

    // The page outlines each differing cell on both drawings of its pair.
    std::string page;
    report::writeNearPage(search, SIZE_MAX, [&page](std::string_view part) { page += part; });
    std::size_t from = 0;
    for (const PuzzlePair& pair : search.pairs) {
        from = page.find("<section>", from);
        ASSERT_NE(from, std::string::npos);
        const std::size_t to = page.find("</section>", from);
        std::size_t marks = 0;
        for (std::size_t at = from; (at = page.find("hex mark", at)) < to; ++at) ++marks;
        EXPECT_EQ(marks, 2u * static_cast<std::size_t>(pair.distance()));
        // A "player elsewhere" pair shades both players' regions, others none.
        const bool shaded = page.find("hex region", from) < to;
        EXPECT_EQ(shaded, pair.playerElsewhere);
        from = to;
    }
    EXPECT_NE(page.find("outlined: the cell differs between the two"), std::string::npos);

    std::string json;
    report::writeNearJson(search, SIZE_MAX, [&json](std::string_view part) { json += part; });
    EXPECT_NE(json.find("\"distance\": 2,\n      \"walls\": 0,\n      \"boxes\": 2"),
              std::string::npos)
        << json;
    // Written piece by piece, it is one document: each pair's sides hold
    // the copies of its puzzles.
    const nlohmann::json document = nlohmann::json::parse(json);
    ASSERT_EQ(document.at("pairs").size(), search.pairs.size());
    EXPECT_EQ(document.at("summary").at("pairs"), 5);
    EXPECT_EQ(document.at("pairs")[1].at("first").size(), 2u);
    EXPECT_EQ(document.at("pairs")[1].at("second")[0].at("title"), "Charlie turned, a wall added");
}

}  // namespace
}  // namespace krovane::near
