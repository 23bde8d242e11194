// krovane-inspect: shows authors and keepers what krovane compares, and finds
// the duplicates within a whole library. `--help` lists the modes.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "inspect/modes.h"
#include "platform/console.h"
#include "platform/regular_file.h"
#include "support/version.h"
#include "walk/path_walker.h"

namespace krovane::inspect {

namespace {

constexpr const char* USAGE =
    "usage: krovane-inspect [--draw] PATH...\n"
    "       krovane-inspect --pair FILE LEVEL FILE LEVEL\n"
    "       krovane-inspect --groups [--html PAGE] [--json] PATH...\n"
    "       krovane-inspect --similar N [--against PATH]... [--limit K] [--html PAGE] [--json]\n"
    "                       PATH...\n"
    "       krovane-inspect --same-board [--against PATH]... [--limit K] [--html PAGE] [--json]\n"
    "                       PATH...\n"
    "       krovane-inspect --reversed [--against PATH]... [--limit K] [--html PAGE] [--json]\n"
    "                       PATH...\n"
    "       krovane-inspect --help | --version\n";

constexpr const char* HELP =
    "\n"
    "Shows what krovane compares, the canonical form of each level, and finds\n"
    "the levels that krovane counts as the same puzzle across a whole library.\n"
    "\n"
    "  PATH...           one line per level: path, level, first and last line, player\n"
    "                    cell, grid size, canonical size and player cell, orientation\n"
    "                    code, key\n"
    "                      krovane-inspect new-levels.hsb\n"
    "  --draw PATH...    each level drawn in its canonical orientation, as a collection\n"
    "                      krovane-inspect --draw new-levels.hsb > canonical.hsb\n"
    "  --pair FILE LEVEL FILE LEVEL\n"
    "                    two levels side by side, and whether they are the same puzzle\n"
    "                      krovane-inspect --pair new-levels.hsb 6 new-levels.hsb 5\n"
    "  --groups PATH...  every group of two or more levels that are the same puzzle\n"
    "                      krovane-inspect --groups Collections new-levels.hsb\n"
    "  --similar N PATH...\n"
    "                    every pair of puzzles (each with its copies) that differ in\n"
    "                    at most N cells (0 to 16: walls, boxes, goals) and in at most\n"
    "                    a third of the smaller one's cells when one is turned and\n"
    "                    placed over the other, or only in the player's region\n"
    "                      krovane-inspect --similar 2 Collections new-levels.hsb\n"
    "  --same-board PATH...\n"
    "                    every group of levels on one board whatever their boxes,\n"
    "                    goals and player, puzzle by puzzle, unless all are one\n"
    "                      krovane-inspect --same-board Collections new-levels.hsb\n"
    "  --reversed PATH...\n"
    "                    every group of levels and their reverses: boxes turned into\n"
    "                    goals and goals into boxes\n"
    "                      krovane-inspect --reversed Collections new-levels.hsb\n"
    "  --against PATH    with --similar, --same-board, --reversed: only pairs of a\n"
    "                    level of the PATHs with a level of this library or an\n"
    "                    earlier level of its own file; may be given again\n"
    "                      krovane-inspect --similar 2 --against Collections new.hsb\n"
    "  --limit K         with --similar, --same-board, --reversed: only the K closest\n"
    "                    pairs (or first K groups); the summary still counts all\n"
    "                      krovane-inspect --similar 4 --limit 20 Collections\n"
    "  --html PAGE       with --groups and the three above: also a web page that\n"
    "                    draws every group or pair\n"
    "                      krovane-inspect --groups --html audit.html Collections new-levels.hsb\n"
    "  --json            with --groups and the three above: one JSON document instead\n"
    "                    of the text\n"
    "                      krovane-inspect --groups --json Collections > groups.json\n"
    "  --help            this text\n"
    "  --version         the version\n"
    "\n"
    "A PATH is a file, a folder (every file below it) or a pattern with * and ? in\n"
    "its last part, walked as krovane walks its arguments; a file named outright is\n"
    "always read. A level's title, when its file gives one, ends its line.\n"
    "\n"
    "Exit status: 0; 1 when --pair finds different puzzles; 2 for bad arguments,\n"
    "or when a path names nothing or a file cannot be read (the other paths are\n"
    "still done).\n";

// "-h" is what people try for help; as a path it would only be reported missing.
bool isOption(const std::string& argument) {
    return argument.rfind("--", 0) == 0 || argument == "-h";
}

}  // namespace

int usageError(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "krovane-inspect: %s\n", problem.c_str());
    std::fputs(USAGE, stderr);
    std::fputs("Try 'krovane-inspect --help' for more.\n", stderr);
    return BAD_ARGUMENTS;
}

std::vector<std::string> walkPaths(const std::vector<std::string>& paths, int& status) {
    walk::PathWalker walker;
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::vector<walk::WalkEvent> events;
        walker.walkPath(path, events);
        // A file named outright is read whatever its name or attributes: the
        // walk leaves hidden and system entries out, which is meant for what
        // folders and patterns find, not for what the user names.
        const bool found = std::any_of(events.begin(), events.end(), [](const walk::WalkEvent& e) {
            return e.kind == walk::WalkEvent::Kind::File;
        });
        if (!found) {
            const std::optional<platform::PathFacts> facts = platform::inspectPath(path);
            if (facts && facts->regular) {
                files.push_back(path);
                continue;
            }
        }
        for (walk::WalkEvent& event : events) {
            if (event.kind == walk::WalkEvent::Kind::File) {
                files.push_back(std::move(event.path));
            } else if (event.kind == walk::WalkEvent::Kind::MissingPath) {
                // The argument itself, or a folder below it that cannot be listed.
                if (event.path == path) {
                    std::fprintf(stderr, "krovane-inspect: no file or directory matches %s\n",
                                 path.c_str());
                } else {
                    std::fprintf(stderr, "%s\n", walk::walkMessage(event).c_str());
                }
                status = BAD_ARGUMENTS;
            }
        }
    }
    return files;
}

std::string parseLibraryOptions(const std::vector<std::string>& args, std::size_t first,
                                bool allowAgainst, LibraryOptions& options) {
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--html" || (allowAgainst && arg == "--against")) {
            if (i + 1 >= args.size()) {
                return arg == "--html" ? "--html needs a file name" : "--against needs a PATH";
            }
            if (arg == "--html" && options.page) return "--html given twice";
            (arg == "--html" ? options.page.emplace() : options.against.emplace_back()) = args[++i];
        } else if (arg == "--json") {
            if (options.json) return "--json given twice";
            options.json = true;
        } else if (allowAgainst && arg == "--limit") {
            if (options.limit) return "--limit given twice";
            const std::string count = i + 1 < args.size() ? args[++i] : "";
            if (count.empty() || count.size() > 9 ||
                count.find_first_not_of("0123456789") != std::string::npos) {
                return "--limit needs a number of relations";
            }
            options.limit = static_cast<std::size_t>(std::stoul(count));
        } else if (isOption(arg)) {
            return "unknown option '" + arg + "'";
        } else {
            options.paths.push_back(arg);
        }
    }
    return "";
}

std::string PageOutput::open(const std::string& page, const std::vector<std::string>& inputs) {
    if (const std::optional<platform::PathFacts> facts = platform::inspectPath(page)) {
        if (facts->directory) return "the page " + page + " is a folder";
        for (const std::string& input : inputs) {
            const std::optional<platform::PathFacts> read = platform::inspectPath(input);
            if (read && read->sameFile(*facts)) {
                return "the page " + page + " is " + input + ", which this run reads";
            }
        }
    }
    path_ = page;
    out_.open(page, std::ios::binary | std::ios::trunc);
    if (!out_) return "cannot write " + page;
    return "";
}

int PageOutput::close() {
    if (!out_.flush()) {
        std::fprintf(stderr, "krovane-inspect: cannot write %s\n", path_.c_str());
        return BAD_ARGUMENTS;
    }
    return SUCCESS;
}

int refusePage(const std::string& problem) {
    std::fprintf(stderr, "krovane-inspect: %s\n", problem.c_str());
    return BAD_ARGUMENTS;
}

void reportUnreadable(const std::string& path, int& status) {
    std::fprintf(stderr, "krovane-inspect: cannot read %s\n", path.c_str());
    status = BAD_ARGUMENTS;
}

int run(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return usageError("");
    const std::string& mode = arguments.front();
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (mode == "--help") {
        std::fputs(USAGE, stdout);
        std::fputs(HELP, stdout);
        return SUCCESS;
    }
    if (mode == "--version") {
        std::printf("%s\n", support::VERSION_LINE);
        return SUCCESS;
    }
    if (mode == "--pair") {
        if (rest.size() != 4) return usageError("--pair takes FILE LEVEL FILE LEVEL");
        return drawPair(rest);
    }
    if (mode == "--groups") return auditGroups(rest);
    if (mode == "--similar" || mode == "--same-board" || mode == "--reversed") {
        return findNearDuplicates(mode, rest);
    }
    const bool draw = mode == "--draw";
    const std::vector<std::string>& paths = draw ? rest : arguments;
    for (const std::string& path : paths) {
        if (isOption(path)) return usageError("unknown option '" + path + "'");
    }
    if (paths.empty()) return usageError("no PATH given");
    return draw ? drawLevels(paths) : listLevels(paths);
}

}  // namespace krovane::inspect

int main(int argc, char** argv) {
    const krovane::platform::ConsoleOutput console;
    const int status = krovane::inspect::run(std::vector<std::string>(argv + 1, argv + argc));
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fputs("krovane-inspect: cannot write standard output\n", stderr);
        return krovane::inspect::BAD_ARGUMENTS;
    }
    return status;
}
