#include "web/near_verdicts.h"

#include <map>
#include <memory>
#include <utility>

#include "collection/collection_parser.h"

namespace krovane::web {

namespace {

// Levels read at a time when a submitted file is read again.
constexpr std::size_t LEVELS_AT_A_TIME = 256;

// The verdicts of one search: each valid level's first, then every level of
// the submitted files in order.
class NearVerdicts {
  public:
    NearVerdicts(const near::NearSearch& search, std::size_t firstSubmitted);
    std::vector<SubmittedLevel> all();

  private:
    // Whether level `other` is one that `level` may repeat: a library level,
    // or an earlier level of the same file.
    bool comesBefore(std::size_t other, std::size_t level) const;
    // Whether `puzzle` holds a level that comes before `level`.
    bool holdsLevelBefore(std::uint32_t puzzle, std::size_t level) const;
    // Each puzzle's partners: the puzzles a pair joins it to.
    void gatherPartners();
    // The verdict of the valid level `level` (an index into the search's).
    Verdict judge(std::size_t level) const;
    // Every level of submitted file `file`, the valid ones judged, the others
    // invalid, onto `out`.
    void appendFile(std::size_t file, std::vector<SubmittedLevel>& out) const;

    const near::NearSearch& search_;
    std::size_t firstSubmitted_;
    std::vector<std::vector<std::uint32_t>> partners_;
    // The submitted levels the search kept: (file, level number) -> index.
    std::map<std::pair<std::size_t, std::int64_t>, std::size_t> submitted_;
};

NearVerdicts::NearVerdicts(const near::NearSearch& search, std::size_t firstSubmitted)
    : search_(search), firstSubmitted_(firstSubmitted), partners_(search.puzzles.size()) {
    for (std::size_t i = 0; i < search_.levels.size(); ++i) {
        const near::NearLevel& level = search_.levels[i];
        if (level.file >= firstSubmitted_) submitted_[{level.file, level.levelNumber}] = i;
    }
}

bool NearVerdicts::comesBefore(std::size_t other, std::size_t level) const {
    const near::NearLevel& a = search_.levels[other];
    const near::NearLevel& b = search_.levels[level];
    if (a.file < firstSubmitted_) return true;
    return a.file == b.file && a.levelNumber < b.levelNumber;
}

bool NearVerdicts::holdsLevelBefore(std::uint32_t puzzle, std::size_t level) const {
    for (const std::size_t member : search_.membersOf(puzzle)) {
        if (member != level && comesBefore(member, level)) return true;
    }
    return false;
}

void NearVerdicts::gatherPartners() {
    for (const near::PuzzlePair& pair : search_.pairs) {
        partners_[pair.first].push_back(pair.second);
        partners_[pair.second].push_back(pair.first);
    }
}

Verdict NearVerdicts::judge(std::size_t level) const {
    const std::uint32_t puzzle = search_.levels[level].puzzle;
    if (holdsLevelBefore(puzzle, level)) return Verdict::Copy;
    for (const std::uint32_t partner : partners_[puzzle]) {
        if (holdsLevelBefore(partner, level)) return Verdict::Variant;
    }
    return Verdict::New;
}

void NearVerdicts::appendFile(std::size_t file, std::vector<SubmittedLevel>& out) const {
    collection::CollectionReader reader;
    if (!reader.open(search_.files[file])) return;
    std::vector<std::unique_ptr<collection::Level>> levels;
    while (reader.readLevels(levels, LEVELS_AT_A_TIME) != 0) {
        for (const std::unique_ptr<collection::Level>& level : levels) {
            SubmittedLevel& judged = out.emplace_back();
            judged.file = search_.files[file];
            judged.level = level->levelNumber;
            judged.title = level->title;
            const auto found = submitted_.find({file, level->levelNumber});
            judged.verdict = found == submitted_.end() ? Verdict::Invalid : judge(found->second);
        }
        reader.spares = std::move(levels);
        levels.clear();
    }
}

std::vector<SubmittedLevel> NearVerdicts::all() {
    gatherPartners();
    std::vector<SubmittedLevel> out;
    for (std::size_t file = firstSubmitted_; file < search_.files.size(); ++file) {
        appendFile(file, out);
    }
    return out;
}

}  // namespace

std::vector<SubmittedLevel> verdictsFromNearSearch(const near::NearSearch& search,
                                                   std::size_t firstSubmitted) {
    return NearVerdicts(search, firstSubmitted).all();
}

}  // namespace krovane::web
