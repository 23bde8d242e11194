#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "check/level_filing.h"
#include "check/memory_sink.h"
#include "check/run.h"
#include "diagnostics/file_check.h"
#include "index/level_index.h"
#include "near/search.h"
#include "review/engine.h"
#include "review/review_levels.h"
#include "test_support.h"

namespace krovane::review {
namespace {

using testing::Axial;
using testing::Blob;
using testing::CopyKind;
using testing::KnownLevel;
using testing::TextRows;
using testing::VariantKind;

// A level by its place in the walk: file, level number.
using Place = std::pair<std::size_t, std::int64_t>;
// Each submitted level's related levels, with how they relate.
using Relations = std::map<Place, std::map<Place, testing::OracleRelation>>;

// A result as the sink handed it, with the areas its drawings borrowed.
struct KeptResult {
    LevelResult result;
    near::NearArea area;
    std::vector<near::NearArea> relatedAreas;
};

class Collected final : public ReviewSink {
  public:
    void start(const ReviewStart& s) override {
        files = *s.files;
        firstSubmitted = s.firstSubmittedFile;
        started = s.summary;
    }
    // Warnings name their file by a view into the review's files: kept, they
    // view this copy of them.
    void file(const FileResult& f) override {
        fileResults.push_back(f);
        for (diagnostics::Warning& w : fileResults.back().warnings) w.file = files[f.file];
    }
    void level(const LevelResult& l) override {
        KeptResult& kept = levels.emplace_back();
        kept.result = l;
        for (diagnostics::Warning& w : kept.result.warnings) w.file = files[l.level.file];
        if (l.drawing.area != nullptr) kept.area = *l.drawing.area;
        for (const Relation& relation : l.relations) {
            kept.relatedAreas.push_back(*relation.drawing.area);
        }
    }
    void finish(const ReviewSummary& s) override { summary = s; }

    std::vector<std::string> files;
    std::size_t firstSubmitted = 0;
    ReviewSummary started;
    std::vector<FileResult> fileResults;
    std::vector<KeptResult> levels;
    ReviewSummary summary;
};

// What was planted at a submitted level, to check what the review says of it.
struct Planted {
    enum class What { Copy, Variant, New, Invalid, Other };
    Planted(What w = What::Other, RelationKind k = RelationKind::Similar,
            std::optional<canonical::Symmetry> l = std::nullopt, bool moved = false)
        : what(w), kind(k), lies(l), playerMoved(moved) {}

    What what = What::Other;
    RelationKind kind = RelationKind::Similar;
    // For a copy of a library base drawn as is: how it lies against it.
    std::optional<canonical::Symmetry> lies;
    bool playerMoved = false;
};

// A library of random bases in two files (titled by key and by title line),
// the "Collections" folder; and a submission that holds copies of every
// kind, variants of every kind, new levels, a copy of a new one, a level
// without a player, and tiny and hexagonal rooms.
struct Scenario {
    testing::TempDir dir;
    std::vector<std::string> library;
    std::string submitted;
    std::map<std::int64_t, Planted> planted;  // by submitted level number
};

// A hexagonal room of seven lines each way, with two boxes and goals.
std::map<Axial, char> hexagonalRoom() {
    std::map<Axial, char> room;
    for (int q = -4; q <= 4; ++q) {
        for (int r = -4; r <= 4; ++r) {
            const int ring = std::max({std::abs(q), std::abs(r), std::abs(q + r)});
            if (ring <= 4) room[{q, r}] = ring <= 3 ? ' ' : '#';
        }
    }
    room[{0, 0}] = '@';
    room[{1, 1}] = '$', room[{-2, 1}] = '$', room[{2, -1}] = '.', room[{-1, -1}] = '.';
    return room;
}

// The library: the bases, some with a cell shut in by boxes (whose levels
// with the player inside go to `shutInside`), and the room.
void writeLibrary(Scenario& s, std::mt19937& rng, std::vector<Blob>& bases,
                  std::vector<Blob>& shutInside) {
    std::vector<std::vector<TextRows>> files(2);
    std::vector<std::vector<std::string>> titles(2);
    for (int b = 0; b < 24; ++b) {
        bases.push_back(testing::randomBlob(rng, 8 + b % 12));
        const std::size_t f = b % 2;
        files[f].push_back(testing::draw(bases.back()));
        titles[f].push_back(b % 4 < 2 ? "; line base " + std::to_string(b)
                                      : "Title: key base " + std::to_string(b));
    }
    for (const Blob& base : bases) {
        if (const auto shut = testing::shutIn(base); shut && shutInside.size() < 3) {
            files[1].push_back(testing::draw(shut->first));
            titles[1].emplace_back();
            shutInside.push_back(shut->second);
        }
    }
    files[0].push_back(testing::axialToText(hexagonalRoom()));
    titles[0].emplace_back();
    for (std::size_t f = 0; f < files.size(); ++f) {
        s.library.push_back(s.dir.write("Collections/set" + std::to_string(f) + ".hsb",
                                        testing::collectionText(files[f], titles[f])));
    }
}

// The submission, each level with what was planted there.
class SubmissionWriter {
  public:
    SubmissionWriter(Scenario& s, std::mt19937& rng) : s_(s), rng_(rng) {}

    void plant(TextRows rows, Planted planted) {
        levels_.push_back(std::move(rows));
        s_.planted[static_cast<std::int64_t>(levels_.size())] = planted;
    }
    // A copy of each kind of bases [0, 10), of its base.
    void copies(const std::vector<Blob>& bases) {
        for (std::size_t b = 0; b < 10; ++b) {
            const auto kind = static_cast<CopyKind>(b % 5);
            int turns = 0;
            bool mirror = false;
            if (auto copy = testing::copyOf(rng_, bases[b], kind, turns, mirror)) {
                plant(*copy,
                      Planted(Planted::What::Copy, RelationKind::Copy,
                              canonical::Symmetry{turns, mirror}, kind == CopyKind::PlayerMoved));
            }
        }
    }
    // A variant of each kind of bases [10, 20), turned and mirrored at random.
    void variants(const std::vector<Blob>& bases) {
        // A wall added is within the bound; a box or a goal moved, or other
        // boxes and goals, keep the board.
        const RelationKind kinds[] = {RelationKind::Similar, RelationKind::SameBoard,
                                      RelationKind::SameBoard, RelationKind::Reversed,
                                      RelationKind::SameBoard};
        for (std::size_t b = 10; b < 20; ++b) {
            const auto kind = static_cast<VariantKind>(b % 5);
            if (auto variant = testing::variantOf(rng_, bases[b], kind)) {
                plant(testing::draw(*variant, static_cast<int>(rng_() % 6), rng_() % 2 == 0),
                      Planted(Planted::What::Variant, kinds[b % 5]));
            }
        }
    }
    void write() { s_.submitted = s_.dir.write("submitted.hsb", testing::collectionText(levels_)); }

  private:
    Scenario& s_;
    std::mt19937& rng_;
    std::vector<TextRows> levels_;
};

void writeScenario(Scenario& s, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Blob> bases, shutInside;
    writeLibrary(s, rng, bases, shutInside);
    SubmissionWriter submission(s, rng);
    using W = Planted::What;
    submission.copies(bases);
    submission.variants(bases);
    for (const Blob& inside : shutInside) {
        submission.plant(testing::draw(inside, 1),
                         Planted(W::Variant, RelationKind::PlayerElsewhere));
    }
    std::map<Axial, char> room = hexagonalRoom();
    room[{2, 0}] = '#';
    submission.plant(testing::axialToText(room), Planted(W::Variant, RelationKind::Similar));
    const Blob fresh = testing::randomBlob(rng, 30);
    submission.plant(testing::draw(fresh), Planted(W::New));
    submission.plant(testing::draw(fresh, 3, true), Planted(W::Copy, RelationKind::Copy));
    // Tiny and middling levels, whatever they come to.
    submission.plant(testing::draw(testing::randomBlob(rng, 4)), {});
    submission.plant(testing::draw(testing::randomBlob(rng, 13)), {});
    submission.plant({"# . #"}, Planted(W::Invalid));
    submission.write();
}

ReviewStatistics reviewInto(Collected& collected, const Scenario& s,
                            const std::vector<std::string>& submitted, std::int32_t within,
                            unsigned workers) {
    ReviewSettings settings;
    settings.within = within;
    settings.limit = SIZE_MAX;
    settings.workers = workers;
    ReviewStatistics statistics;
    reviewSubmission(s.library, submitted, settings, collected, {}, &statistics);
    return statistics;
}

// Every relation the review lists, level by level: each level it names or
// lists as a copy, with the relation's kind and distance.
Relations reviewed(const Collected& collected) {
    Relations found;
    for (const KeptResult& kept : collected.levels) {
        const LevelResult& r = kept.result;
        auto& of = found[{r.level.file, r.level.level}];
        for (const Relation& relation : r.relations) {
            const testing::OracleRelation what{relation.kind, relation.distance};
            EXPECT_TRUE(of.emplace(Place{relation.level.file, relation.level.level}, what).second);
            for (const LevelRef& copy : relation.copies) {
                EXPECT_TRUE(of.emplace(Place{copy.file, copy.level}, what).second);
            }
        }
    }
    return found;
}

using Distances = std::map<std::pair<std::size_t, std::size_t>, testing::OracleDistances>;

// The oracle's distances of every submitted level (file `submittedFile`) to
// every level before it.
Distances oracleDistances(const std::vector<KnownLevel>& known, std::size_t submittedFile) {
    Distances distances;
    for (std::size_t j = 0; j < known.size(); ++j) {
        if (known[j].file != submittedFile) continue;
        for (std::size_t i = 0; i < j; ++i) {
            distances[{i, j}] = testing::oracleDistances(known[i], known[j]);
        }
    }
    return distances;
}

// The relations the oracle finds at bound `within`; a copy's are its copies.
Relations expectedRelations(const std::vector<KnownLevel>& known, const Distances& distances,
                            std::int32_t within) {
    Relations expected;
    for (const auto& [ij, d] : distances) {
        const KnownLevel& a = known[ij.first];
        const KnownLevel& b = known[ij.second];
        if (const auto relation = testing::oracleRelation(a, b, d, within)) {
            expected[{b.file, b.number}][{a.file, a.number}] = *relation;
        }
    }
    for (auto& [place, relations] : expected) {
        if (std::any_of(relations.begin(), relations.end(),
                        [](const auto& r) { return r.second.kind == RelationKind::Copy; })) {
            std::erase_if(relations,
                          [](const auto& r) { return r.second.kind != RelationKind::Copy; });
        }
    }
    return expected;
}

// Every reviewed level's relations are the expected ones, of the same kinds
// and distances; the kinds met go to `kinds`.
void expectRelations(const Relations& found, const Relations& expected, std::int32_t within,
                     std::set<RelationKind>& kinds) {
    const std::map<Place, testing::OracleRelation> none;
    for (const auto& [place, relations] : found) {
        const auto e = expected.find(place);
        const std::map<Place, testing::OracleRelation>& want =
            e == expected.end() ? none : e->second;
        ASSERT_EQ(relations.size(), want.size())
            << "level " << place.second << " within " << within;
        for (const auto& [other, relation] : relations) {
            const testing::OracleRelation& w = want.at(other);
            EXPECT_EQ(relation.kind, w.kind) << place.second << " to " << other.second;
            kinds.insert(relation.kind);
            // The same board's distance is at its closest placement of one
            // board on the other, the oracle's at any placement.
            if (relation.kind == RelationKind::SameBoard) {
                EXPECT_GE(relation.distance, w.distance);
            } else if (relation.kind != RelationKind::Reversed) {
                EXPECT_EQ(relation.distance, w.distance);
            }
        }
    }
}

// Each relation's placement lays the related area at its distance.
void expectPlacements(const Collected& collected) {
    for (const KeptResult& kept : collected.levels) {
        for (std::size_t k = 0; k < kept.result.relations.size(); ++k) {
            const Relation& relation = kept.result.relations[k];
            EXPECT_EQ(testing::differingAt(kept.area, kept.relatedAreas[k], relation.placement),
                      relation.distance);
            EXPECT_EQ(relation.distance, relation.differences.total());
        }
    }
}

// The review's verdicts and relations are the oracle's, for every pair of a
// submitted level and an earlier level, at two bounds and any number of
// workers, and each relation's placement lays the related area at its
// distance; every kind of relation is met, and every path of the relater.
TEST(Review, VerdictsAndRelationsAreTheOraclesForEveryKindOfCopyAndVariant) {
    Scenario s;
    writeScenario(s, 17);
    std::vector<std::string> walk = s.library;
    walk.push_back(s.submitted);
    const std::vector<KnownLevel> known = testing::knownLevels(walk);
    const Distances distances = oracleDistances(known, 2);
    RelateStatistics total;
    std::set<RelationKind> kinds;
    for (const std::int32_t within : {4, 8}) {
        const Relations expected = expectedRelations(known, distances, within);
        for (const unsigned workers : {0u, 3u}) {
            Collected collected;
            total += reviewInto(collected, s, {s.submitted}, within, workers).relate;
            expectRelations(reviewed(collected), expected, within, kinds);
            expectPlacements(collected);
        }
    }
    EXPECT_EQ(kinds.size(), 5u);
    EXPECT_GT(total.sameLayouts, 0u);
    EXPECT_GT(total.boardsEqual, 0u);
    EXPECT_GT(total.metByTokens, 0u);
    EXPECT_GT(total.metUnlined, 0u);
    EXPECT_GT(total.apartByBits, 0u);
    EXPECT_GT(total.placementsSearched, total.similarFound);
    EXPECT_GT(total.similarFound, 0u);
}

TEST(Review, PlantedLevelsGetTheirVerdictsAndCopiesHowTheyLie) {
    Scenario s;
    writeScenario(s, 17);
    Collected collected;
    reviewInto(collected, s, {s.submitted}, 4, 2);
    std::map<Planted::What, int> met;
    for (const KeptResult& kept : collected.levels) {
        const LevelResult& r = kept.result;
        const Planted& p = s.planted.at(r.level.level);
        ++met[p.what];
        switch (p.what) {
            case Planted::What::Copy:
                EXPECT_EQ(r.verdict, Verdict::Copy) << r.level.level;
                ASSERT_EQ(r.relations.size(), 1u);
                EXPECT_EQ(r.relations[0].playerMoved, p.playerMoved) << r.level.level;
                // A copy of a library base names the base, drawn as is.
                if (r.relations[0].level.file < collected.firstSubmitted) {
                    EXPECT_EQ(r.relations[0].lies, *p.lies) << r.level.level;
                }
                break;
            case Planted::What::Variant:
                EXPECT_EQ(r.verdict, Verdict::Variant) << r.level.level;
                ASSERT_FALSE(r.relations.empty());
                EXPECT_EQ(r.relations[0].kind, p.kind) << r.level.level;
                break;
            case Planted::What::New:
                EXPECT_EQ(r.verdict, Verdict::New) << r.level.level;
                break;
            case Planted::What::Invalid:
                EXPECT_EQ(r.verdict, Verdict::Invalid);
                EXPECT_EQ(r.invalid, InvalidReason::NoPlayer);
                break;
            case Planted::What::Other:
                break;
        }
    }
    EXPECT_GE(met[Planted::What::Copy], 8);
    EXPECT_GE(met[Planted::What::Variant], 10);
    EXPECT_EQ(met[Planted::What::New], 1);
}

// Every level the matcher of krovane's check run finds a copy of (in the
// library or earlier in its file) is a copy in the review, and no other.
TEST(Review, CopiesAreTheLevelsKrovanesMatcherFinds) {
    Scenario s;
    writeScenario(s, 29);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(s.dir.path());
    testing::MemorySink sink;
    const check::FastFiling filing;
    check::Run run(sink, 2, filing);
    EXPECT_TRUE(run.execute({"submitted.hsb"}));
    std::filesystem::current_path(previous);
    std::set<std::int64_t> matched;
    const std::regex copyLine(R"(^ +([0-9]+) \( *[0-9]+ - *[0-9]+\) = )");
    std::istringstream lines(sink.report);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, copyLine)) matched.insert(std::stoll(m[1]));
    }
    Collected collected;
    reviewInto(collected, s, {s.submitted}, 4, 0);
    std::set<std::int64_t> copies;
    for (const KeptResult& kept : collected.levels) {
        if (kept.result.verdict == Verdict::Copy) copies.insert(kept.result.level.level);
    }
    EXPECT_GE(matched.size(), 8u);
    EXPECT_EQ(copies, matched);
}

// A copy names the first copy in library walk order, then the earlier
// submitted ones; the later copies are not its copies.
TEST(Review, ACopyNamesTheFirstCopyInWalkOrder) {
    testing::TempDir dir;
    std::mt19937 rng(3);
    const Blob base = testing::randomBlob(rng, 14);
    const std::string a = dir.write("a.hsb", testing::collectionText({testing::draw(base, 2)}));
    const std::string b =
        dir.write("b.hsb", testing::collectionText({testing::draw(testing::randomBlob(rng, 9)),
                                                    testing::draw(base, 0, true)}));
    const std::string submitted = dir.write(
        "new.hsb", testing::collectionText({testing::draw(base, 1), testing::draw(base, 4)}));
    Collected collected;
    ReviewSettings settings;
    reviewSubmission({b, a}, {submitted}, settings, collected);
    ASSERT_EQ(collected.levels.size(), 2u);
    for (std::size_t l = 0; l < 2; ++l) {
        const LevelResult& r = collected.levels[l].result;
        EXPECT_EQ(r.verdict, Verdict::Copy);
        ASSERT_EQ(r.relations.size(), 1u);
        // The library as given: b.hsb first.
        EXPECT_EQ(collected.files[r.relations[0].level.file], b);
        EXPECT_EQ(r.relations[0].level.level, 2);
        EXPECT_EQ(r.relations[0].copies.size(), 1 + l);
    }
    EXPECT_EQ(collected.summary.copies, 2);
    EXPECT_EQ(collected.summary.exitStatus(), 1);
}

// What the diagnostics report of one file, warning by warning.
struct Diagnosed final : diagnostics::Sink {
    void level(const diagnostics::LevelReport& l) override {
        titles.emplace_back(std::string(l.title), l.titleSource);
        levelWarnings.emplace_back();
    }
    void warning(const diagnostics::Warning& w) override {
        (w.level == 0 ? fileWarnings : levelWarnings.back()).push_back(w.message);
    }
    std::vector<std::pair<std::string, diagnostics::TitleSource>> titles;
    std::vector<std::vector<std::string>> levelWarnings;
    std::vector<std::string> fileWarnings;
};

// What the review found of the warnings and titles, kind by kind.
struct Met {
    std::set<diagnostics::Kind> kinds;
    std::set<diagnostics::TitleSource> sources;
    std::int64_t warnings = 0;
    std::size_t levels = 0;
};

// Submitted file f's result and its levels' (from met.levels on) are what
// the diagnostics report of it.
void expectAsDiagnosed(const Collected& collected, std::size_t f, const std::string& path,
                       Met& met) {
    Diagnosed diagnosed;
    diagnostics::FileCheck check;
    ASSERT_TRUE(check.run(path, path, diagnosed));
    const FileResult& file = collected.fileResults[f];
    EXPECT_EQ(file.file, f);
    ASSERT_EQ(file.warnings.size(), diagnosed.fileWarnings.size());
    for (std::size_t w = 0; w < file.warnings.size(); ++w) {
        EXPECT_EQ(file.warnings[w].message, diagnosed.fileWarnings[w]);
        EXPECT_EQ(file.warnings[w].file, path);
        met.kinds.insert(file.warnings[w].kind);
    }
    met.warnings += static_cast<std::int64_t>(file.warnings.size());
    for (std::size_t l = 0; l < diagnosed.titles.size(); ++l, ++met.levels) {
        ASSERT_LT(met.levels, collected.levels.size());
        const LevelResult& r = collected.levels[met.levels].result;
        EXPECT_EQ(r.level.file, f);
        EXPECT_EQ(r.level.level, static_cast<std::int64_t>(l + 1));
        EXPECT_EQ(r.level.title, diagnosed.titles[l].first);
        EXPECT_EQ(r.titleSource, diagnosed.titles[l].second);
        met.sources.insert(r.titleSource);
        ASSERT_EQ(r.warnings.size(), diagnosed.levelWarnings[l].size());
        for (std::size_t w = 0; w < r.warnings.size(); ++w) {
            EXPECT_EQ(r.warnings[w].message, diagnosed.levelWarnings[l][w]);
            met.kinds.insert(r.warnings[w].kind);
        }
        met.warnings += static_cast<std::int64_t>(r.warnings.size());
    }
}

// The diagnostics' warnings and titles reach each submitted level, and the
// whole-file warnings its file; every kind of warning is met, and titles
// from keys and title lines; a library file that is submitted too counts as
// submitted only.
TEST(Review, WarningsAndTitlesAreTheDiagnosticsOwn) {
    std::vector<std::string> fixtures;
    for (const auto& entry : std::filesystem::directory_iterator(KROVANE_DIAGNOSTICS_FIXTURES)) {
        fixtures.push_back(entry.path().string());
    }
    std::sort(fixtures.begin(), fixtures.end());
    Collected collected;
    ReviewSettings settings;
    settings.workers = 2;
    ReviewStatistics statistics;
    reviewSubmission({fixtures[0], fixtures[1]}, fixtures, settings, collected, {}, &statistics);
    EXPECT_EQ(statistics.libraryFilesDropped, 2u);
    EXPECT_EQ(collected.firstSubmitted, 0u);
    ASSERT_EQ(collected.fileResults.size(), fixtures.size());
    Met met;
    for (std::size_t f = 0; f < fixtures.size(); ++f) {
        expectAsDiagnosed(collected, f, fixtures[f], met);
    }
    EXPECT_EQ(met.levels, collected.levels.size());
    EXPECT_EQ(met.kinds.size(), std::size(diagnostics::ALL_KINDS));
    EXPECT_EQ(met.sources.size(), 3u);
    EXPECT_EQ(collected.summary.warnings, met.warnings);
    EXPECT_EQ(collected.started.warnings, met.warnings);
    EXPECT_EQ(collected.summary.exitStatus(), 1);
}

// The titles of related library levels come from their files: a Title key,
// or the title line before the level.
TEST(Review, RelatedLibraryLevelsCarryTheirTitlesFromBothSources) {
    Scenario s;
    writeScenario(s, 17);
    Collected collected;
    ReviewStatistics statistics;
    ReviewSettings settings;
    reviewSubmission(s.library, {s.submitted}, settings, collected, {}, &statistics);
    EXPECT_EQ(statistics.titleFilesRead, 2u);
    std::map<std::string, int> titled;
    for (const KeptResult& kept : collected.levels) {
        for (const Relation& relation : kept.result.relations) {
            if (relation.level.file >= collected.firstSubmitted) continue;
            const std::string& title = relation.level.title;
            ++titled[title.substr(0, title.find(" base "))];
        }
    }
    EXPECT_GE(titled["line"], 3);
    EXPECT_GE(titled["Title: key"] + titled["key"], 3);
    EXPECT_EQ(titled["Title: key"], 0);
}

// Every level new and nothing warned: exit status 0; no library at all is
// a review of the submission against itself.
TEST(Review, AllNewWithoutWarningsIsSuccess) {
    testing::TempDir dir;
    std::mt19937 rng(8);
    std::vector<TextRows> levels;
    for (int i = 0; i < 5; ++i) {
        Blob blob = testing::randomBlob(rng, 10 + 10 * i);
        // As many boxes as goals: every box on a goal.
        for (auto& [at, c] : blob.cells) c = c == '$' || c == '.' ? '*' : c;
        levels.push_back(testing::draw(blob));
    }
    const std::string file = dir.write("clean.hsb", testing::collectionText(levels));
    Collected collected;
    const ReviewSummary summary = reviewSubmission({}, {file}, ReviewSettings{}, collected);
    EXPECT_EQ(summary.levels, 5);
    EXPECT_EQ(summary.news, 5);
    EXPECT_EQ(summary.warnings, 0);
    EXPECT_EQ(summary.exitStatus(), 0);
}

}  // namespace
}  // namespace krovane::review
