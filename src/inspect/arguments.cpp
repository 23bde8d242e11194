/*
 * Turns command-line words into options, a list of files and an output page, and reports what is
 * wrong with them. Parsers return a problem as text, empty when there is none, while the walk
 * prints its problems and records them in a status the caller passes in. That status is only ever
 * set to BAD_ARGUMENTS here, so the caller must initialise it, and one bad path is not hidden by
 * later good ones. PageOutput is opened first, then written through its sink, then closed to learn
 * whether the writes succeeded.
 */
#include "inspect/arguments.h"

#include <algorithm>
#include <cstdio>

#include "platform/regular_file.h"
#include "walk/path_walker.h"

namespace krovane::inspect {

bool parseDistance(const std::string& text, std::int32_t& distance) {
    // Two characters at most keep the value below 100, so it cannot overflow. "07" gives 7, while
    // "007" is refused for its length and "17" for its value.
    if (text.empty() || text.size() > 2) return false;
    std::int32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > MAX_DISTANCE) return false;
    distance = value;
    return true;
}

bool isOption(const std::string& argument) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Other single-dash words, such as "-x", count as paths.
    return argument.rfind("--", 0) == 0 || argument == "-h";
}

std::string pathsProblem(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (isOption(path)) return "unknown option '" + path + "'";
    }
    return paths.empty() ? "no PATH given" : "";
}

namespace {

// Whether the walk of `events` found a file at all.
bool foundFile(const std::vector<walk::WalkEvent>& events) {
    return std::any_of(events.begin(), events.end(), [](const walk::WalkEvent& e) {
        return e.kind == walk::WalkEvent::Kind::File;
    });
}

// The files of one path's walk into `files`, and what it could not find
// on standard error.
void takeWalk(const std::string& path, std::vector<walk::WalkEvent>& events,
              std::vector<std::string>& files, int& status) {
    for (walk::WalkEvent& event : events) {
        if (event.kind == walk::WalkEvent::Kind::File) {
            // Moves the path out, so the events are spent after this call.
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

}  // namespace

std::vector<std::string> walkPaths(const std::vector<std::string>& paths, int& status) {
    walk::PathWalker walker;
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        // A fresh list for each path, so that foundFile answers for this path alone.
        std::vector<walk::WalkEvent> events;
        walker.walkPath(path, events);
        // A file named outright is read whatever its name or attributes: the
        // walk leaves hidden and system entries out, which is meant for what
        // folders and patterns find, not for what the user names.
        if (!foundFile(events)) {
            const std::optional<platform::PathFacts> facts = platform::inspectPath(path);
            if (facts && facts->regular) {
                files.push_back(path);
                // Skips takeWalk, which could otherwise report the path as missing although it has
                // just been taken.
                continue;
            }
        }
        takeWalk(path, events, files, status);
    }
    return files;
}

void reportUnreadable(const std::string& path, int& status) {
    std::fprintf(stderr, "krovane-inspect: cannot read %s\n", path.c_str());
    status = BAD_ARGUMENTS;
}

std::string parseLibraryOptions(const std::vector<std::string>& args, std::size_t first,
                                bool allowAgainst, LibraryOptions& options) {
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Where --against is not allowed it falls through to the unknown-option branch, as --limit
        // does.
        if (arg == "--html" || (allowAgainst && arg == "--against")) {
            if (i + 1 >= args.size()) {
                return arg == "--html" ? "--html needs a file name" : "--against needs a PATH";
            }
            // The value is the next argument whatever it looks like, so "--html --json" names a
            // page "--json". Since arg refers to the old element, advancing i does not change
            // which option is being filled.
            if (arg == "--html" && options.page) return "--html given twice";
            (arg == "--html" ? options.page.emplace() : options.against.emplace_back()) = args[++i];
        } else if (arg == "--json") {
            if (options.json) return "--json given twice";
            options.json = true;
        } else if (allowAgainst && arg == "--limit") {
            if (options.limit) return "--limit given twice";
            // A missing number becomes an empty string, which the next test refuses.
            const std::string count = i + 1 < args.size() ? args[++i] : "";
            // Nine digits at most stay below 2^32, so stoul cannot throw for range; the digit test
            // also keeps out the signs and spaces that stoul would accept.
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

report::TextSink standardOutput() {
    return [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); };
}

std::string PageOutput::open(const std::string& page, const std::vector<std::string>& inputs) {
    // These checks must precede the opening below, because trunc empties an existing file at once.
    // A page that does not exist yet skips them, and an input that cannot be inspected is passed
    // over.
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
    // A failed write leaves the stream in an error state, so this one test also catches failures
    // of earlier writes.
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

}  // namespace krovane::inspect
