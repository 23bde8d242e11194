/*
 * Checks the text and the JSON that a review is written as. A fixed review built in memory is
 * replayed through the sink interface into one writer at a time. The text is compared piece by
 * piece with literal strings, the JSON is parsed and compared key by key. The expected strings
 * repeat the numbers of that fixed review, so the two change together. The last test runs the
 * review engine itself over example files and holds both outputs to the same totals.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "json_layout.h"
#include "report/review_json.h"
#include "report/review_text.h"
#include "review/engine.h"
#include "test_support.h"

namespace krovane::report {
namespace {

using review::LevelRef;
using review::LevelResult;
using review::Relation;
using review::RelationKind;
using review::Verdict;

// A review to write, made by hand: one level of each verdict, a relation of
// each kind, warnings of a level and of a file.
struct HandMade {
    std::vector<std::string> files = {"lib.hsb", "new.hsb"};
    review::ReviewStart start;
    std::vector<review::FileResult> fileResults;
    std::vector<LevelResult> levels;

    HandMade() {
        // This points at the object's own member, so the review has to be written while this
        // object is alive.
        start.files = &files;
        start.firstSubmittedFile = 1;
        // Typed by hand, not counted from what follows: 4 levels, one of each verdict, 2 warnings.
        // A level or warning added below needs these numbers changed too.
        start.summary = {4, 1, 1, 1, 1, 2, 12, 1, 1};
        diagnostics::Warning noGame{
            diagnostics::Kind::OtherGame, files[1], 0, 1, 1, "Another game."};
        fileResults.push_back({1, {noGame}});
        LevelResult copy;
        copy.level = {1, 1, 3, 7, "Mine"};
        copy.verdict = Verdict::Copy;
        Relation same;
        same.kind = RelationKind::Copy;
        same.level = {0, 4, 20, 24, "Theirs"};
        // The text only counts these, as "and 2 more copies", while the JSON lists them. The
        // second lies in file 1, which shows that a copy may come from the submission itself.
        same.copies = {{0, 9, 50, 54, ""}, {1, 0, 0, 0, ""}};
        // Two turns of 60 degrees and a mirror image: the text says "turned 120 degrees
        // clockwise", the JSON gives turns 2 and mirrored true.
        same.lies = {2, true};
        same.playerMoved = true;
        copy.relations.push_back(same);
        levels.push_back(copy);
        LevelResult variant;
        variant.level = {1, 2, 9, 12, ""};
        variant.verdict = Verdict::Variant;
        for (const RelationKind kind : {RelationKind::PlayerElsewhere, RelationKind::Reversed,
                                        RelationKind::SameBoard, RelationKind::Similar}) {
            Relation r;
            r.kind = kind;
            r.level = {0, 5, 30, 33, ""};
            // Walls, boxes and goals in that order. {1, 0, 1} totals 2 and is written "distance 2
            // (1 wall, 1 goal)", the zero left out; the two kinds without differences are written
            // with no distance at all.
            r.differences = kind == RelationKind::Similar     ? near::CellDifferences{1, 0, 1}
                            : kind == RelationKind::SameBoard ? near::CellDifferences{0, 2, 0}
                                                              : near::CellDifferences{};
            r.distance = r.differences.total();
            variant.relations.push_back(r);
        }
        // The last relation is the Similar one, as the loop's order puts it, so the line about its
        // copy follows that relation in the text.
        variant.relations.back().copies = {{0, 6, 40, 43, "Six"}};
        // Relations counted but not listed; the text closes the level with "and 2 more".
        variant.moreRelations = 2;
        levels.push_back(variant);
        LevelResult fresh;
        // The verdict is left at its default, which the tests expect to be written as "new".
        fresh.level = {1, 3, 14, 18, "Fresh"};
        levels.push_back(fresh);
        LevelResult invalid;
        invalid.level = {1, 4, 20, 20, ""};
        invalid.verdict = Verdict::Invalid;
        invalid.invalid = review::InvalidReason::NoPlayer;
        invalid.warnings.push_back(
            {diagnostics::Kind::SeveralPlayers, files[1], 4, 20, 20, "Two players."});
        levels.push_back(invalid);
    }

    // The order a writer is given a review in: the start, which brings the file names, then the
    // files' results, the levels, and the summary at the end.
    void writeTo(review::ReviewSink& sink) const {
        sink.start(start);
        for (const review::FileResult& file : fileResults) sink.file(file);
        for (const LevelResult& level : levels) sink.level(level);
        sink.finish(start.summary);
    }
};

// Each level reaches the sink as one piece, its relations under it, how
// each relates and lies said once, copies counted; the summary last.
TEST(ReviewText, WritesALevelAtATimeWithItsRelations) {
    const HandMade review;
    std::vector<std::string> pieces;
    // Each piece is copied into a string of its own, as a view does not keep its characters alive
    // after the call.
    const TextSink sink = [&pieces](std::string_view piece) { pieces.emplace_back(piece); };
    ReviewTextWriter writer(sink);
    review.writeTo(writer);
    // One file with a warning, four levels and the summary line; the start adds no piece.
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_EQ(pieces[0], "new.hsb\n  warning (other-game): Another game.\n\n");
    EXPECT_EQ(pieces[1],
              "new.hsb level 1 (lines 3 - 7)  Mine\n"
              "  copy, mirrored top to bottom and turned 120 degrees clockwise, the player "
              "elsewhere in its region, of\n"
              "    lib.hsb level 4 (lines 20 - 24)  Theirs\n"
              "    and 2 more copies\n\n");
    EXPECT_EQ(pieces[2],
              "new.hsb level 2 (lines 9 - 12)\n"
              "  variant with the player in another region, as drawn, of\n"
              "    lib.hsb level 5 (lines 30 - 33)\n"
              "  variant with the boxes and goals swapped, as drawn, of\n"
              "    lib.hsb level 5 (lines 30 - 33)\n"
              "  variant on the same board, distance 2 (2 boxes), as drawn, of\n"
              "    lib.hsb level 5 (lines 30 - 33)\n"
              "  variant at distance 2 (1 wall, 1 goal), as drawn, of\n"
              "    lib.hsb level 5 (lines 30 - 33)\n"
              "    and 1 copy of it\n"
              "  and 2 more\n\n");
    EXPECT_EQ(pieces[3], "new.hsb level 3 (lines 14 - 18)  Fresh\n  new\n\n");
    EXPECT_EQ(pieces[4],
              "new.hsb level 4 (lines 20 - 20)\n  invalid: no player\n"
              "  warning (several-players): Two players.\n\n");
    EXPECT_EQ(pieces[5], "4 levels: 1 copy, 1 variant, 1 new, 1 invalid; 2 warnings\n");
}

TEST(ReviewText, SummaryCountsInThePlural) {
    review::ReviewSummary summary;
    summary.levels = 22, summary.copies = 9, summary.variants = 6, summary.news = 6;
    summary.invalid = 1, summary.warnings = 3;
    EXPECT_EQ(reviewSummaryLine(summary),
              "22 levels: 9 copies, 6 variants, 6 new, 1 invalid; 3 warnings");
    // One invalid level among the 22 is here with status 1; below, with new levels alone, it is 0.
    EXPECT_EQ(summary.exitStatus(), 1);
    summary = {};
    summary.levels = summary.news = 2;
    // Zero takes the plural as well: "0 copies", "0 warnings".
    EXPECT_EQ(reviewSummaryLine(summary),
              "2 levels: 0 copies, 0 variants, 2 new, 0 invalid; 0 warnings");
    EXPECT_EQ(summary.exitStatus(), 0);
}

// The document's fields, in order, as the keys of a JSON object.
std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
    // An ordered_json keeps the keys as the document wrote them. A plain json would sort them, and
    // the order would go unchecked.
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// Written a level at a time, the document is nlohmann's dump of it whole,
// with exactly the fields the report names.
TEST(ReviewJson, HasTheNamedFieldsAndTheLayoutOfAWholeDump) {
    const HandMade review;
    std::string json;
    ReviewJsonWriter writer(appendingTo(json));
    review.writeTo(writer);
    testing::expectWholeDocumentLayout(json);
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(json);
    EXPECT_EQ(keysOf(document), (std::vector<std::string>{"summary", "levels", "files"}));
    EXPECT_EQ(keysOf(document["summary"]),
              (std::vector<std::string>{"levels", "copies", "variants", "new", "invalid",
                                        "warnings", "libraryFiles", "libraryLevels",
                                        "submittedFiles", "within", "limit"}));
    const auto& levels = document["levels"];
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_EQ(keysOf(levels[0]),
              (std::vector<std::string>{"file", "level", "firstLine", "lastLine", "title",
                                        "verdict", "relations", "moreRelations", "warnings"}));
    // This level has no title, so the key is missing rather than empty, and the reason it is
    // invalid follows the verdict.
    EXPECT_EQ(keysOf(levels[3]),
              (std::vector<std::string>{"file", "level", "firstLine", "lastLine", "verdict",
                                        "invalid", "relations", "moreRelations", "warnings"}));
    EXPECT_EQ(levels[3]["invalid"], "no player");
    const auto& copy = levels[0]["relations"][0];
    EXPECT_EQ(keysOf(copy),
              (std::vector<std::string>{"file", "level", "firstLine", "lastLine", "title", "kind",
                                        "distance", "walls", "boxes", "goals", "turns", "mirrored",
                                        "playerMoved", "copies"}));
    EXPECT_EQ(copy["kind"], "copy");
    EXPECT_EQ(copy["turns"], 2);
    EXPECT_EQ(copy["mirrored"], true);
    EXPECT_EQ(copy["copies"].size(), 2u);
    EXPECT_EQ(copy["copies"][1]["file"], "new.hsb");
    std::vector<std::string> kinds;
    for (const auto& r : levels[1]["relations"]) kinds.push_back(r["kind"]);
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"player-elsewhere", "reversed", "same-board", "similar"}));
    // The key appears on the copy above but not on a relation whose kind already says the player
    // is elsewhere.
    EXPECT_FALSE(levels[1]["relations"][0].contains("playerMoved"));
    EXPECT_EQ(levels[1]["moreRelations"], 2);
    EXPECT_EQ(levels[2]["verdict"], "new");
    // No file or level here, since the warning sits inside the level it belongs to.
    EXPECT_EQ(keysOf(levels[3]["warnings"][0]),
              (std::vector<std::string>{"kind", "firstLine", "lastLine", "message"}));
    EXPECT_EQ(levels[3]["warnings"][0]["kind"], "several-players");
    // Two file names were given but one file result, so only that one is listed.
    ASSERT_EQ(document["files"].size(), 1u);
    EXPECT_EQ(keysOf(document["files"][0]), (std::vector<std::string>{"file", "warnings"}));
    EXPECT_EQ(document["files"][0]["warnings"][0]["kind"], "other-game");
}

// A review of the examples gives the same verdicts as text and as JSON,
// and both documents, with all relations or one a level, keep the layout.
TEST(ReviewJson, TheExamplesAsTextAndAsJson) {
    const std::string examples = KROVANE_EXAMPLES_DIR;
    const std::vector<std::string> library = {examples + "/Collections/classic/starter.hsb",
                                              examples + "/Collections/extra/tricky.hsb"};
    const std::vector<std::string> submitted = {examples + "/new-levels.hsb",
                                                examples + "/variants.hsb"};
    for (const std::size_t limit : {std::size_t{1}, std::size_t{3}}) {
        review::ReviewSettings settings;
        settings.limit = limit;
        std::string json, text;
        ReviewJsonWriter document(appendingTo(json));
        ReviewTextWriter lines(appendingTo(text));
        // A review goes to one sink, so it is run once for each writer with the same settings.
        review::reviewSubmission(library, submitted, settings, document);
        review::reviewSubmission(library, submitted, settings, lines);
        testing::expectWholeDocumentLayout(json);
        const nlohmann::json parsed = nlohmann::json::parse(json);
        EXPECT_EQ(parsed["summary"]["levels"], 12);
        std::size_t more = 0;
        for (const auto& level : parsed["levels"]) {
            EXPECT_LE(level["relations"].size(), limit);
            more += level["moreRelations"].get<std::size_t>();
        }
        // With one relation a level some are left over, with three none are. The examples must
        // keep at least one level with two or three relations and none with more.
        EXPECT_EQ(more > 0, limit == 1);
        // The same line is expected for both limits: the limit shortens the lists, not the
        // verdicts. 4 + 6 + 1 + 1 gives the 12 levels.
        EXPECT_NE(text.find("12 levels: 4 copies, 6 variants, 1 new, 1 invalid; 0 warnings\n"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace krovane::report
