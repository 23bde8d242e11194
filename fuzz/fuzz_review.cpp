// The diagnostics and the review on arbitrary bytes: the input is cut in two
// files, a library and a submission (the first byte picks N, 0 to 16, the
// second where the cut falls). The diagnostics of the submission must
// number its levels from 1 with their lines in order; the review must hand
// on one result per level the diagnostics report, with their warnings and
// titles, count its verdicts in its summary, and give every level the
// verdict and relations of the oracle (tests/review/review_levels.h: every
// pair with an earlier level, every symmetry and placement), each
// relation's placement laying the related area at its distance. Both
// writers run on the result, the JSON laid out as a whole dump would be.
#include <unistd.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>
#include <vector>

#include "diagnostics/file_check.h"
#include "fuzz_support.h"
#include "report/review_json.h"
#include "report/review_text.h"
#include "review/engine.h"
#include "review/review_levels.h"

using namespace krovane;

namespace {

// Keeps each run quick: the oracle tries every placement of every pair.
constexpr std::size_t MOST_LEVELS = 12;
constexpr std::size_t MOST_OPEN = 60;

// A second file beside the input, for the library.
const std::string& libraryPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/krovane-fuzz-library-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0) std::abort();
        ::close(fd);
        return std::string(pattern);
    }();
    return path;
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
}

// What the diagnostics report of the submission.
struct Diagnosed final : diagnostics::Sink {
    void level(const diagnostics::LevelReport& l) override {
        levels.push_back({0, l.level, l.firstLine, l.lastLine, std::string(l.title)});
        warnings.emplace_back();
    }
    void warning(const diagnostics::Warning& w) override {
        if (w.level == 0) {
            fileWarnings.push_back(w.message);
        } else {
            KROVANE_CHECK(!levels.empty() && levels.back().level == w.level);
            warnings.back().push_back(w.message);
        }
    }
    std::vector<review::LevelRef> levels;
    std::vector<std::vector<std::string>> warnings;
    std::vector<std::string> fileWarnings;
};

// Each result with the area its drawings borrowed, and the writers fed too.
struct Kept final : review::ReviewSink {
    Kept() : json(report::appendingTo(document)), text(report::appendingTo(lines)) {}

    void start(const review::ReviewStart& s) override {
        json.start(s);
        text.start(s);
        summary = s.summary;
    }
    void file(const review::FileResult& f) override {
        json.file(f);
        text.file(f);
        for (const diagnostics::Warning& w : f.warnings) fileWarnings.push_back(w.message);
    }
    void level(const review::LevelResult& l) override {
        json.level(l);
        text.level(l);
        results.push_back(l);
        areas.push_back(l.drawing.area ? *l.drawing.area : near::NearArea{});
        std::vector<near::NearArea>& related = relatedAreas.emplace_back();
        for (const review::Relation& r : l.relations) related.push_back(*r.drawing.area);
    }
    void finish(const review::ReviewSummary& s) override {
        json.finish(s);
        text.finish(s);
        KROVANE_CHECK(s.levels == summary.levels && s.warnings == summary.warnings);
    }

    std::string document, lines;
    report::ReviewJsonWriter json;
    report::ReviewTextWriter text;
    review::ReviewSummary summary;
    std::vector<std::string> fileWarnings;
    std::vector<review::LevelResult> results;
    std::vector<near::NearArea> areas;
    std::vector<std::vector<near::NearArea>> relatedAreas;
};

// The submission's results are the diagnostics' levels, warnings and titles.
void checkAgainstDiagnostics(const Kept& kept, const Diagnosed& diagnosed) {
    KROVANE_CHECK(kept.results.size() == diagnosed.levels.size());
    KROVANE_CHECK(kept.fileWarnings == diagnosed.fileWarnings);
    std::int64_t warnings = static_cast<std::int64_t>(diagnosed.fileWarnings.size());
    for (std::size_t l = 0; l < kept.results.size(); ++l) {
        const review::LevelResult& r = kept.results[l];
        const review::LevelRef& d = diagnosed.levels[l];
        KROVANE_CHECK(d.level == static_cast<std::int64_t>(l + 1));
        KROVANE_CHECK(d.firstLine <= d.lastLine);
        KROVANE_CHECK(l == 0 || diagnosed.levels[l - 1].lastLine < d.firstLine);
        KROVANE_CHECK(r.level.level == d.level && r.level.firstLine == d.firstLine &&
                      r.level.lastLine == d.lastLine && r.level.title == d.title);
        KROVANE_CHECK(r.warnings.size() == diagnosed.warnings[l].size());
        for (std::size_t w = 0; w < r.warnings.size(); ++w) {
            KROVANE_CHECK(r.warnings[w].message == diagnosed.warnings[l][w]);
        }
        warnings += static_cast<std::int64_t>(r.warnings.size());
    }
    KROVANE_CHECK(kept.summary.warnings == warnings);
}

// Each verdict is what its relations say, each relation is as it says, and
// the counts add up.
void checkResults(const Kept& kept, std::int32_t within) {
    std::int64_t counts[4] = {};
    for (std::size_t l = 0; l < kept.results.size(); ++l) {
        const review::LevelResult& r = kept.results[l];
        ++counts[static_cast<int>(r.verdict)];
        const bool copy = !r.relations.empty() && r.relations[0].kind == review::RelationKind::Copy;
        KROVANE_CHECK((r.verdict == review::Verdict::Copy) == copy);
        KROVANE_CHECK((r.verdict == review::Verdict::Variant) == (!r.relations.empty() && !copy));
        for (std::size_t k = 0; k < r.relations.size(); ++k) {
            const review::Relation& relation = r.relations[k];
            const auto before = [&r](const review::LevelRef& x) {
                return std::make_pair(x.file, x.level) <
                       std::make_pair(r.level.file, r.level.level);
            };
            KROVANE_CHECK(before(relation.level));
            for (const review::LevelRef& c : relation.copies) KROVANE_CHECK(before(c));
            KROVANE_CHECK(k == 0 || r.relations[k - 1].distance <= relation.distance);
            KROVANE_CHECK(testing::differingAt(kept.areas[l], kept.relatedAreas[l][k],
                                               relation.placement) == relation.distance);
            if (relation.kind == review::RelationKind::Similar) {
                const std::int32_t smaller =
                    std::min(kept.areas[l].open(), kept.relatedAreas[l][k].open());
                KROVANE_CHECK(relation.distance <= near::relativeLimit(within, smaller));
            }
        }
    }
    KROVANE_CHECK(counts[0] == kept.summary.copies && counts[1] == kept.summary.variants &&
                  counts[2] == kept.summary.news && counts[3] == kept.summary.invalid);
}

// The oracle's verdicts and related levels, from every pair.
void checkAgainstOracle(const Kept& kept, const std::vector<testing::KnownLevel>& known,
                        std::int32_t within) {
    std::map<std::int64_t, std::map<std::pair<std::size_t, std::int64_t>, review::RelationKind>>
        expected;
    for (std::size_t j = 0; j < known.size(); ++j) {
        if (known[j].file != 1) continue;
        for (std::size_t i = 0; i < j; ++i) {
            const auto relation = testing::oracleRelation(
                known[i], known[j], testing::oracleDistances(known[i], known[j]), within);
            if (relation)
                expected[known[j].number][{known[i].file, known[i].number}] = relation->kind;
        }
    }
    for (auto& [number, relations] : expected) {
        const bool copy = std::any_of(relations.begin(), relations.end(), [](const auto& r) {
            return r.second == review::RelationKind::Copy;
        });
        if (copy) {
            std::erase_if(relations,
                          [](const auto& r) { return r.second != review::RelationKind::Copy; });
        }
    }
    for (const review::LevelResult& r : kept.results) {
        std::map<std::pair<std::size_t, std::int64_t>, review::RelationKind> found;
        for (const review::Relation& relation : r.relations) {
            found[{relation.level.file, relation.level.level}] = relation.kind;
            for (const review::LevelRef& c : relation.copies)
                found[{c.file, c.level}] = relation.kind;
        }
        KROVANE_CHECK(found == expected[r.level.level]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::int32_t within = data[0] % 17;
    const std::size_t cut = (size - 2) * data[1] / 256;
    const std::uint8_t* bytes = data + 2;
    writeFile(libraryPath(), bytes, cut);
    const std::string& submitted = fuzzing::writeInput(bytes + cut, size - 2 - cut);
    const std::vector<testing::KnownLevel> known = testing::knownLevels({libraryPath(), submitted});
    if (known.size() > MOST_LEVELS) return 0;
    for (const testing::KnownLevel& k : known) {
        if (k.area.size() > MOST_OPEN) return 0;
    }
    Diagnosed diagnosed;
    diagnostics::FileCheck check;
    KROVANE_CHECK(check.run(submitted, submitted, diagnosed));
    review::ReviewSettings settings;
    settings.within = within;
    settings.limit = SIZE_MAX;
    Kept kept;
    review::reviewSubmission({libraryPath()}, {submitted}, settings, kept);
    checkAgainstDiagnostics(kept, diagnosed);
    checkResults(kept, within);
    checkAgainstOracle(kept, known, within);
    const nlohmann::ordered_json whole = nlohmann::ordered_json::parse(kept.document);
    KROVANE_CHECK(whole.dump(2) + "\n" == kept.document);
    return 0;
}
