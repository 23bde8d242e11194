// krovane-inspect: shows authors and keepers what krovane compares, and finds
// the duplicates within a whole library. One table of modes gives each its
// option, usage, help and function: the usage, --help and the dispatch are
// all made from it, so that they cannot disagree.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/arguments.h"
#include "inspect/modes.h"
#include "platform/console.h"
#include "platform/memory_advice.h"
#include "support/version.h"

namespace krovane::inspect {

namespace {

// A mode's or an option's entry in --help: the synopsis, what it does
// (wrapped to the help's width) and an example, whose lines after the
// first continue it.
struct HelpEntry {
    const char* synopsis;
    const char* text;
    const char* example = "";
};

struct Mode {
    // The option that selects the mode; empty for the listing, which is what
    // a first argument that no mode claims selects.
    const char* option;
    // Its usage after "krovane-inspect", lines split by '\n'; empty when
    // another mode's usage shows it.
    const char* usage;
    HelpEntry help;
    // Takes the arguments after the option.
    int (*run)(const std::vector<std::string>& args);
};

// The modes, in the order of the usage and of --help: the review first, as
// the use most people come for.
constexpr Mode MODES[] = {
    {.option = "--review",
     .usage =
         "--review [--against PATH]... [--within N] [--limit K]\n[--html PAGE] [--json] PATH...",
     .help = {"--review PATH...",
              "each level of the PATHs in order, with its verdict: copy (the same puzzle as a "
              "library level or an earlier one, the first named), variant (within N cells, 4 "
              "unless --within says, the player in another region, the same board or the "
              "reverse; the closest 3 unless --limit says) or new, or invalid; and where its "
              "file departs from the format. The library is --against's PATHs, or Collections. "
              "Exit status 1 when any level is not new or a warning is given",
              "krovane-inspect --review new-levels.hsb variants.hsb"},
     .run = reviewLevels},
    {.option = "",
     .usage = "[--draw] PATH...",
     .help = {"PATH...",
              "one line per level: path, level, first and last line, player cell, grid size, "
              "canonical size and player cell, orientation code, key",
              "krovane-inspect new-levels.hsb"},
     .run = listLevels},
    {.option = "--draw",
     .usage = "",  // on the listing's line
     .help = {"--draw PATH...", "each level drawn in its canonical orientation, as a collection",
              "krovane-inspect --draw new-levels.hsb > canonical.hsb"},
     .run = drawLevels},
    {.option = "--pair",
     .usage = "--pair FILE LEVEL FILE LEVEL",
     .help = {"--pair FILE LEVEL FILE LEVEL",
              "two levels side by side, and whether they are the same puzzle",
              "krovane-inspect --pair new-levels.hsb 6 new-levels.hsb 5"},
     .run = drawPair},
    {.option = "--groups",
     .usage = "--groups [--html PAGE] [--json] PATH...",
     .help = {"--groups PATH...", "every group of two or more levels that are the same puzzle",
              "krovane-inspect --groups Collections new-levels.hsb"},
     .run = auditGroups},
    {.option = "--similar",
     .usage = "--similar N [--against PATH]... [--limit K]\n[--html PAGE] [--json] PATH...",
     .help = {"--similar N PATH...",
              "every pair of puzzles (each with its copies) that differ in at most N cells (0 to "
              "16: walls, boxes, goals) and in at most a third of the smaller one's cells when "
              "one is turned and placed over the other, or only in the player's region",
              "krovane-inspect --similar 2 Collections new-levels.hsb"},
     .run = findSimilar},
    {.option = "--same-board",
     .usage = "--same-board [--against PATH]... [--limit K]\n[--html PAGE] [--json] PATH...",
     .help = {"--same-board PATH...",
              "every group of levels on one board whatever their boxes, goals and player, "
              "puzzle by puzzle, unless all are one",
              "krovane-inspect --same-board Collections new-levels.hsb"},
     .run = findSameBoard},
    {.option = "--reversed",
     .usage = "--reversed [--against PATH]... [--limit K]\n[--html PAGE] [--json] PATH...",
     .help = {"--reversed PATH...",
              "every group of levels and their reverses: boxes turned into goals and goals into "
              "boxes",
              "krovane-inspect --reversed Collections new-levels.hsb"},
     .run = findReversed},
};

// The options, after the modes in --help; --help and --version are
// answered before any mode is looked for.
constexpr HelpEntry OPTIONS[] = {
    {"--against PATH",
     "with --review: the library; with --similar, --same-board, --reversed: only pairs of a "
     "level of the PATHs with a level of this library or an earlier level of its own file; "
     "may be given again",
     "krovane-inspect --similar 2 --against Collections new.hsb"},
    {"--within N", "with --review: variants within N cells (0 to 16)",
     "krovane-inspect --review --within 8 new-levels.hsb"},
    {"--limit K",
     "with --review: the K closest variants of a level; with --similar, --same-board, "
     "--reversed: only the K closest pairs (or first K groups); the summary still counts all",
     "krovane-inspect --similar 4 --limit 20 Collections"},
    {"--html PAGE",
     "with --review, --groups, --similar, --same-board, --reversed: also a web page that "
     "draws every level reviewed, group or pair",
     "krovane-inspect --groups --html audit.html Collections \\\n  new-levels.hsb"},
    {"--json", "with --review, --groups and the three above: one JSON document instead of the text",
     "krovane-inspect --groups --json Collections > groups.json"},
    {"--help", "this text"},
    {"--version", "the version"},
};

constexpr const char* LAST_USAGE = "--help | --version";

constexpr const char* INTRO =
    "Shows what krovane compares, the canonical form of each level, and finds\n"
    "the levels that krovane counts as the same puzzle across a whole library.\n";

constexpr const char* CLOSING =
    "A PATH is a file, a folder (every file below it) or a pattern with * and ? in\n"
    "its last part, walked as krovane walks its arguments; a file named outright is\n"
    "always read. A level's title, when its file gives one, ends its line.\n"
    "\n"
    "Exit status: 0; 1 when --pair finds different puzzles, or --review a level\n"
    "that is not new or a warning; 2 for bad arguments, or when a path names\n"
    "nothing or a file cannot be read (the other paths are still done).\n";

// The help's layout: no line wider than WIDTH, an entry's text from
// TEXT_COLUMN (on the synopsis's line when the synopsis leaves two spaces
// before it), its example from EXAMPLE_COLUMN.
constexpr std::size_t WIDTH = 80;
constexpr std::size_t SYNOPSIS_COLUMN = 2;
constexpr std::size_t TEXT_COLUMN = 20;
constexpr std::size_t EXAMPLE_COLUMN = 22;

// The lines of `text`, split at '\n', each after `indent` spaces.
void appendIndented(std::string& out, std::string_view text, std::size_t indent) {
    for (std::size_t from = 0; from <= text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        out.append(indent, ' ').append(text.substr(from, end - from)).append("\n");
        from = end + 1;
    }
}

// `text` filled into lines from `column` to WIDTH, the first starting where
// `out`'s last line ends (at `column`).
void appendWrapped(std::string& out, std::string_view text, std::size_t column) {
    std::size_t used = column;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find(' ', from), text.size());
        const std::string_view word = text.substr(from, end - from);
        if (used > column && used + 1 + word.size() > WIDTH) {
            out.append("\n").append(column, ' ');
            used = column;
        }
        if (used > column) out += ' ', ++used;
        out.append(word);
        used += word.size();
        from = end + 1;
    }
    out += "\n";
}

void appendEntry(std::string& out, const HelpEntry& entry) {
    const std::string_view synopsis = entry.synopsis;
    out.append(SYNOPSIS_COLUMN, ' ').append(synopsis);
    if (SYNOPSIS_COLUMN + synopsis.size() + 2 <= TEXT_COLUMN) {
        out.append(TEXT_COLUMN - SYNOPSIS_COLUMN - synopsis.size(), ' ');
    } else {
        out.append("\n").append(TEXT_COLUMN, ' ');
    }
    appendWrapped(out, entry.text, TEXT_COLUMN);
    if (*entry.example != '\0') appendIndented(out, entry.example, EXAMPLE_COLUMN);
}

// "usage: krovane-inspect ...", every mode's lines after it.
std::string usageText() {
    const std::string first = "usage: krovane-inspect ";
    const std::string next = "       krovane-inspect ";
    std::string out;
    for (const Mode& mode : MODES) {
        if (*mode.usage == '\0') continue;
        const std::string_view usage = mode.usage;
        const std::size_t end = std::min(usage.find('\n'), usage.size());
        out += (out.empty() ? first : next) + std::string(usage.substr(0, end)) + "\n";
        if (end < usage.size()) appendIndented(out, usage.substr(end + 1), next.size());
    }
    return out + next + LAST_USAGE + "\n";
}

std::string helpText() {
    std::string out = usageText() + "\n" + INTRO + "\n";
    for (const Mode& mode : MODES) appendEntry(out, mode.help);
    for (const HelpEntry& option : OPTIONS) appendEntry(out, option);
    return out + "\n" + CLOSING;
}

// The listing's place in the table: the mode without an option.
constexpr std::size_t LISTING = [] {
    std::size_t at = 0;
    while (*MODES[at].option != '\0') ++at;
    return at;
}();

// The mode `argument` selects: the listing when no mode claims it.
const Mode& modeOf(const std::string& argument) {
    for (const Mode& mode : MODES) {
        if (argument == mode.option) return mode;
    }
    return MODES[LISTING];
}

}  // namespace

int usageError(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "krovane-inspect: %s\n", problem.c_str());
    std::fputs(usageText().c_str(), stderr);
    std::fputs("Try 'krovane-inspect --help' for more.\n", stderr);
    return BAD_ARGUMENTS;
}

int run(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return usageError("");
    const std::string& first = arguments.front();
    if (first == "--help") {
        std::fputs(helpText().c_str(), stdout);
        return SUCCESS;
    }
    if (first == "--version") {
        std::printf("%s\n", support::VERSION_LINE);
        return SUCCESS;
    }
    const Mode& mode = modeOf(first);
    const bool optionGiven = *mode.option != '\0';
    return mode.run({arguments.begin() + (optionGiven ? 1 : 0), arguments.end()});
}

}  // namespace krovane::inspect

int main(int argc, char** argv) {
    const krovane::platform::ConsoleOutput console;
    krovane::platform::growHeapsInLargeSteps();
    const int status = krovane::inspect::run(std::vector<std::string>(argv + 1, argv + argc));
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fputs("krovane-inspect: cannot write standard output\n", stderr);
        return krovane::inspect::BAD_ARGUMENTS;
    }
    return status;
}
