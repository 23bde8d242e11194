// Near duplicates in a library: --similar N, --same-board and --reversed,
// optionally against a library (--against), printed as text or JSON, and
// optionally drawn as a web page.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "inspect/modes.h"
#include "near/search.h"
#include "pipeline/level_pipeline.h"
#include "platform/console.h"
#include "report/near_json.h"
#include "report/near_page.h"
#include "report/near_text.h"

namespace krovane::inspect {

namespace {

// N for --similar: a whole number from 0 to MAX_DISTANCE.
bool parseDistance(const std::string& text, std::int32_t& distance) {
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

}  // namespace

// Progress on one line of standard error, redrawn in place: shown only on a
// terminal, once the search has run for a second, at most five times a
// second, and cleared before the report.
class ProgressLine {
  public:
    ProgressLine() : start_(std::chrono::steady_clock::now()) {}
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() { clear(); }

    void show(std::uint64_t done, std::uint64_t all, std::uint64_t found) {
        const auto now = std::chrono::steady_clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200))
            return;
        last_ = now;
        const int written = std::fprintf(stderr, "\r%llu of %llu layouts compared, %llu found",
                                         static_cast<unsigned long long>(done),
                                         static_cast<unsigned long long>(all),
                                         static_cast<unsigned long long>(found));
        width_ = std::max(width_, written);
        std::fflush(stderr);
    }

    void clear() {
        if (width_ <= 0) return;
        std::fprintf(stderr, "\r%*s\r", width_, "");
        std::fflush(stderr);
        width_ = 0;
    }

  private:
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_;
    int width_ = 0;
};

int findNearDuplicates(const std::string& mode, const std::vector<std::string>& args) {
    near::NearSettings settings;
    std::size_t first = 0;
    if (mode == "--similar") {
        settings.relation = near::NearRelation::Similar;
        if (args.empty() || !parseDistance(args[0], settings.limit)) {
            return usageError("--similar needs a distance from 0 to " +
                              std::to_string(MAX_DISTANCE));
        }
        first = 1;
    } else {
        settings.relation =
            mode == "--same-board" ? near::NearRelation::SameBoard : near::NearRelation::Reversed;
    }
    LibraryOptions options;
    const std::string problem = parseLibraryOptions(args, first, true, options);
    if (!problem.empty()) return usageError(problem);
    if (options.paths.empty()) return usageError(mode + " needs a PATH");

    int status = SUCCESS;
    // The library first, so that its levels come first in the walk order.
    std::vector<std::string> files = walkPaths(options.against, status);
    settings.against = !options.against.empty();
    settings.firstCheckedFile = files.size();
    std::vector<std::string> checked = walkPaths(options.paths, status);
    files.insert(files.end(), checked.begin(), checked.end());
    PageOutput page;
    if (options.page) {
        const std::string problem = page.open(*options.page, files);
        if (!problem.empty()) return refusePage(problem);
    }
    settings.workers = pipeline::workerCount();
    settings.keep = options.limit.value_or(SIZE_MAX);
    ProgressLine progress;
    if (platform::standardErrorIsTerminal()) {
        settings.progress = [&progress](std::uint64_t done, std::uint64_t all,
                                        std::uint64_t found) { progress.show(done, all, found); };
    }
    const near::NearSearch search = near::searchNearDuplicates(
        std::move(files), settings,
        [&status](const std::string& file) { reportUnreadable(file, status); });
    progress.clear();
    const std::size_t shown = options.limit.value_or(SIZE_MAX);
    const report::TextSink out = [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    };
    if (options.json) {
        report::writeNearJson(search, shown, out);
    } else {
        report::writeNearText(search, shown, out);
    }
    if (options.page) {
        report::writeNearPage(search, shown, [&page](std::string_view html) { page.write(html); });
        if (page.close() != SUCCESS) return BAD_ARGUMENTS;
    }
    return status;
}

}  // namespace krovane::inspect
