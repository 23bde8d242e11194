// The module's one entry: a mode of krovane-inspect run on the files a page
// hands it, giving what krovane-inspect would print (the text, the JSON
// document and the page, byte for byte as the tool writes them for the same
// paths) and, for a mode that checks a submission, each submitted level's
// verdict. The modes are a table:
//   groups   --groups over the library's folders and the submission's files
//   similar  --similar N --against the library's folders, the submission's
//            files checked (without a library, all of them against each
//            other)
//   review   --review of the submission's files --within N --against the
//            library's folders, with each submitted level's verdict
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "review/review.h"
#include "web/file_tree.h"

namespace krovane::web {

// A submitted level and its verdict, as the review gives it.
struct SubmittedLevel {
    std::string file;  // as the submission names it
    std::int64_t level = 0;
    std::string title;  // the review's title of the level, when it has one
    review::Verdict verdict = review::Verdict::New;
};

struct RunOptions {
    std::string mode;
    // similar: N, 0 to 16; review: --within N.
    std::int32_t distance = 4;
    // similar: only the K closest relations are kept and written (--limit
    // K); review: the relations listed for a variant (--limit K, 3 without).
    std::optional<std::size_t> limit;
    // Worker threads: none in the browser, which runs the module in one
    // worker of its own.
    unsigned workers = 0;
    // Called now and then during a search: (done, of all, found so far).
    std::function<void(std::uint64_t, std::uint64_t, std::uint64_t)> progress;
};

struct RunResult {
    // krovane-inspect's exit status: 0, or 2 for bad options or a file that
    // could not be read; the review's 1 when a level is not new or a file is
    // warned.
    int status = 0;
    // What krovane-inspect would print on standard error, a line each.
    std::string messages;
    std::string text;
    std::string json;
    std::string page;
    // The review's verdicts, in submission order; empty for the other modes.
    std::vector<SubmittedLevel> levels;
};

// The names of the modes, in the table's order.
std::vector<std::string> modeNames();

// Lays `input` out in `folder` (which must not exist: it is made for the run
// and removed after it) and runs `options.mode` there.
RunResult runMode(const RunInput& input, const RunOptions& options, const std::string& folder);

}  // namespace krovane::web
