/*
 * Weighs the checked files against the library by size, and gathers the invariants of the checked
 * levels into one sorted list for looking up library levels. The constructor does all the
 * gathering: the pipeline's callback computes an invariant for each valid level, and the
 * constructing thread collects them batch by batch. After that, shares() only reads the list. Both
 * sides go through invariantOf, so their values are comparable.
 */
#include "check/library_plan.h"

#include <algorithm>

#include "pipeline/level_pipeline.h"
#include "platform/regular_file.h"

namespace krovane::check {

namespace {

// A file's length, 0 for anything that is no regular file.
std::uint64_t fileBytes(const std::string& path) {
    platform::RegularFile file;
    return file.open(path) ? file.length() : 0;
}

}  // namespace

bool checkedFilesAreSmaller(const std::vector<std::string>& checked,
                            const std::vector<std::string>& library) {
    std::uint64_t checkedBytes = 0;
    for (const std::string& path : checked) checkedBytes += fileBytes(path);
    std::uint64_t libraryBytes = 0;
    for (const std::string& path : library) {
        libraryBytes += fileBytes(path);
        // Ends the sizing once the answer is settled: against 100 checked bytes, library files of
        // 60 and 50 give 110 at the second, and later ones are not opened. Equal totals give
        // false.
        if (libraryBytes > checkedBytes) return true;
    }
    return false;
}

CheckedInvariants::CheckedInvariants(std::vector<std::string> files, unsigned workers,
                                     canonical::InvariantFunction invariant)
    : invariant_(std::move(invariant)) {
    // Counted before the list is moved into the pipeline, since the loop below still needs it.
    const std::size_t fileCount = files.size();
    pipeline::LevelPipeline pipeline(
        std::move(files),
        [this](pipeline::PreparedLevel& prepared, canonical::CanonicalWorkspace& workspace) {
            if (!prepared.invalid()) {
                prepared.invariant = invariantOf(prepared.level(), workspace.walk());
            }
        },
        fileCount == 0 ? 0 : workers);
    for (std::size_t file = 0; file < fileCount; ++file) {
        for (bool last = false; !last;) {
            pipeline::Batch batch = pipeline.take();
            for (const pipeline::PreparedLevel& level : batch.levels) {
                if (!level.invalid()) sorted_.push_back(level.invariant);
            }
            last = batch.lastOfFile;
            pipeline.giveBack(batch);
        }
    }
    std::sort(sorted_.begin(), sorted_.end());
    // unique() drops only adjacent equals, so it relies on the sort above, as does the binary
    // search in shares().
    sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
}

bool CheckedInvariants::shares(const collection::Level& level, canonical::HexWalk& walk) const {
    return std::binary_search(sorted_.begin(), sorted_.end(), invariantOf(level, walk));
}

canonical::LayoutInvariant CheckedInvariants::invariantOf(const collection::Level& level,
                                                          canonical::HexWalk& walk) const {
    return invariant_ ? invariant_(level, walk) : canonical::LayoutInvariantMaker(walk).of(level);
}

}  // namespace krovane::check
