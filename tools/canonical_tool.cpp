// krovane-inspect: shows authors what the tool compares.
//   krovane-inspect FILE...                    one line per level:
//     PATH SLOT FIRSTLINE LASTLINE PLAYERCELL WIDTH HEIGHT CW CH CPC VARIANT KEYHEX
//   krovane-inspect --draw FILE...             each level drawn in its canonical orientation
//   krovane-inspect --pair FILE LEVEL FILE LEVEL   two levels side by side, and the verdict
//   krovane-inspect --groups [--html PAGE] PATH...  every group of duplicates in a library
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "canonical/canonical_drawing.h"
#include "canonical/canonical_form.h"
#include "collection/collection_parser.h"
#include "driver/audit_page.h"
#include "driver/library_audit.h"
#include "driver/path_walker.h"
#include "driver/player_equivalence.h"
#include "platform/regular_file.h"

namespace krovane {
namespace {

// Calls visit(path, slot, level) for every level of every file, in order.
template <typename Visit>
void forEachLevel(int count, char** paths, Visit visit) {
    for (int i = 0; i < count; ++i) {
        Collection collection;
        collection.readCollection(paths[i]);
        for (std::int64_t slot = 1; slot <= collection.levelCount(); ++slot) {
            std::unique_ptr<Level>& level = collection.levels[static_cast<std::size_t>(slot)];
            if (level) visit(paths[i], slot, level);
        }
    }
}

int listLevels(int count, char** paths) {
    CanonicalWorkspace workspace;
    forEachLevel(count, paths,
                 [&workspace](const char* path, std::int64_t slot, std::unique_ptr<Level>& level) {
                     std::printf("%s %lld %lld %lld", path, static_cast<long long>(slot),
                                 static_cast<long long>(level->firstLine),
                                 static_cast<long long>(level->lastLine));
                     if (level->tooLarge) {
                         std::printf(" too-large\n");
                         return;
                     }
                     std::printf(" %d %d %d", level->playerCell, level->width, level->height);
                     if (level->playerCell < 0) {
                         std::printf("\n");
                         return;
                     }
                     // A level without a form prints zeros and no key, as it always has.
                     const CanonicalForm form =
                         workspace.computeCanonicalForm(*level).value_or(CanonicalForm{});
                     std::printf(" %d %d %d %d ", form.canonicalWidth, form.canonicalHeight,
                                 form.canonicalPlayerCell, form.variantCode);
                     for (std::int32_t b = 0; b < form.keyLength; ++b)
                         std::printf("%02x", form.keyBytes[b]);
                     std::printf("\n");
                 });
    return 0;
}

std::string levelName(const std::string& path, std::int64_t number) {
    return path + " level " + std::to_string(number);
}

// A level with its canonical form and cells, ready to draw and compare.
struct DrawnLevel {
    std::unique_ptr<Level> level;
    CanonicalForm form;
    IndexEntry entry;  // the canonical form, as the tool indexes it
    std::vector<CellCode> cells;
    std::vector<std::string> rows;
};

// Why a level cannot be drawn, or empty when it can.
std::string prepareDrawing(DrawnLevel& drawn, CanonicalWorkspace& workspace) {
    if (drawn.level->tooLarge) return "is too large";
    if (drawn.level->playerCell < 0) return "has no player";
    std::optional<CanonicalForm> form = workspace.computeCanonicalForm(*drawn.level, &drawn.cells);
    if (!form) return "has no player inside its walls";
    drawn.form = std::move(*form);
    drawn.entry.form = borrowForm(drawn.form);
    drawn.rows = drawCanonical(drawn.form, drawn.cells);
    return {};
}

int drawLevels(int count, char** paths) {
    CanonicalWorkspace workspace;
    forEachLevel(count, paths,
                 [&workspace](const char* path, std::int64_t slot, std::unique_ptr<Level>& level) {
                     DrawnLevel drawn;
                     drawn.level = std::move(level);
                     // The note about a level that cannot be drawn holds no ':' and
                     // does not start with '#', so it reads back as no level and no key.
                     const std::string problem = prepareDrawing(drawn, workspace);
                     if (!problem.empty()) {
                         std::printf("(%s %s)\n\n", levelName(path, slot).c_str(), problem.c_str());
                         return;
                     }
                     for (const std::string& row : drawn.rows) std::printf("%s\n", row.c_str());
                     std::printf("Title: %s\n\n", levelName(path, slot).c_str());
                 });
    return 0;
}

// A strictly positive decimal number, or 0.
std::int64_t parseLevelNumber(const char* text) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0) return 0;
    return value;
}

// Loads level `text` of `path`; prints the reason and returns false when it
// cannot be drawn.
bool loadLevel(const char* path, const char* text, DrawnLevel& drawn,
               CanonicalWorkspace& workspace) {
    const std::int64_t number = parseLevelNumber(text);
    if (number == 0) {
        std::fprintf(stderr, "krovane-inspect: '%s' is not a level number\n", text);
        return false;
    }
    platform::RegularFile file;
    if (!file.open(path)) {
        std::fprintf(stderr, "krovane-inspect: cannot read %s\n", path);
        return false;
    }
    Collection collection;
    collection.readCollection(path);
    if (number > collection.levelCount()) {
        std::fprintf(stderr, "krovane-inspect: %s has no level %lld (it has %lld)\n", path,
                     static_cast<long long>(number),
                     static_cast<long long>(collection.levelCount()));
        return false;
    }
    drawn.level = std::move(collection.levels[static_cast<std::size_t>(number)]);
    const std::string problem = prepareDrawing(drawn, workspace);
    if (!problem.empty()) {
        std::fprintf(stderr, "krovane-inspect: %s %s\n", levelName(path, number).c_str(),
                     problem.c_str());
        return false;
    }
    return true;
}

// The first reason the tool would not report the two as one puzzle, or
// empty when it would.
std::string difference(const DrawnLevel& a, const DrawnLevel& b, CanonicalWorkspace& workspace) {
    const CanonicalForm& x = a.form;
    const CanonicalForm& y = b.form;
    if (x.canonicalWidth != y.canonicalWidth || x.canonicalHeight != y.canonicalHeight) {
        return "different canonical size (" + std::to_string(x.canonicalWidth) + " x " +
               std::to_string(x.canonicalHeight) + " and " + std::to_string(y.canonicalWidth) +
               " x " + std::to_string(y.canonicalHeight) + ")";
    }
    if (compareEntries(a.entry, b.entry) != 0) return "different layout (the keys differ)";
    if (x.canonicalPlayerCell == y.canonicalPlayerCell) return {};
    PlayerReach reach(*a.level, a.entry, workspace);
    if (reach.reaches(b.entry)) return {};
    return "players in different regions";
}

int drawPair(char** args) {
    CanonicalWorkspace workspace;
    DrawnLevel a, b;
    if (!loadLevel(args[0], args[1], a, workspace) || !loadLevel(args[2], args[3], b, workspace)) {
        return 2;
    }
    const std::string nameA = levelName(args[0], a.level->levelNumber);
    const std::string nameB = levelName(args[2], b.level->levelNumber);
    std::size_t leftWidth = nameA.size();
    for (const std::string& row : a.rows) leftWidth = std::max(leftWidth, row.size());
    leftWidth += 4;
    auto line = [leftWidth](const std::string& left, const std::string& right) {
        std::string text = left;
        if (!right.empty()) text.append(leftWidth - left.size(), ' ').append(right);
        std::printf("%s\n", text.c_str());
    };
    line(nameA, nameB);
    line("", "");
    for (std::size_t i = 0; i < std::max(a.rows.size(), b.rows.size()); ++i) {
        line(i < a.rows.size() ? a.rows[i] : std::string(),
             i < b.rows.size() ? b.rows[i] : std::string());
    }
    line("", "");
    const std::string reason = difference(a, b, workspace);
    if (reason.empty()) {
        std::printf("The same puzzle.\n");
        return 0;
    }
    std::printf("Different puzzles: %s.\n", reason.c_str());
    return 1;
}

// Walks the paths as krovane walks its arguments and groups every level.
int auditGroups(int count, char** args) {
    std::string page;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        if (std::string(args[i]) == "--html") {
            if (i + 1 >= count) {
                std::fprintf(stderr, "krovane-inspect: --html needs a file name\n");
                return 2;
            }
            page = args[++i];
        } else {
            paths.emplace_back(args[i]);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: krovane-inspect --groups [--html PAGE] PATH...\n");
        return 2;
    }
    PathWalker walker;
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::vector<WalkEvent> events;
        walker.walkPath(path, events);
        if (!events.empty() && events.front().kind == WalkEvent::Kind::Message &&
            events.front().text.rfind("No file", 0) == 0) {
            std::fprintf(stderr, "krovane-inspect: no file or directory matches %s\n",
                         path.c_str());
            return 2;
        }
        for (WalkEvent& event : events) {
            if (event.kind == WalkEvent::Kind::File) {
                files.push_back(std::move(event.text));
            } else if (event.text.rfind("No file", 0) == 0) {
                std::fprintf(stderr, "%s\n", event.text.c_str());
            }
        }
    }
    const LibraryAudit audit =
        auditLibrary(std::move(files), std::max(1u, std::thread::hardware_concurrency()));
    std::fputs(formatAudit(audit).c_str(), stdout);
    if (!page.empty()) {
        std::ofstream out(page, std::ios::binary);
        out << auditPage(audit);
        if (!out.flush()) {
            std::fprintf(stderr, "krovane-inspect: cannot write %s\n", page.c_str());
            return 2;
        }
    }
    return 0;
}

}  // namespace
}  // namespace krovane

int main(int argc, char** argv) {
    using namespace krovane;
    const std::string mode = argc > 1 ? argv[1] : "";
    int status;
    if (mode == "--pair") {
        if (argc != 6) {
            std::fprintf(stderr, "usage: krovane-inspect --pair FILE LEVEL FILE LEVEL\n");
            return 2;
        }
        status = drawPair(argv + 2);
    } else if (mode == "--groups") {
        status = auditGroups(argc - 2, argv + 2);
    } else if (mode == "--draw") {
        status = drawLevels(argc - 2, argv + 2);
    } else {
        status = listLevels(argc - 1, argv + 1);
    }
    return std::fflush(stdout) == 0 ? status : 2;
}
