// The listing and the drawings: every level of the files the paths name, in
// walk order. Canonical forms are worked out on the level pipeline; each
// level is printed as its batch comes back.
#include <cstdio>
#include <string>
#include <vector>

#include "canonical/canonical_drawing.h"
#include "inspect/modes.h"
#include "pipeline/level_pipeline.h"
#include "support/text.h"

namespace krovane::inspect {

namespace {

// Prepares every valid level of the files `paths` name (with its canonical
// cells when `keepCells`) and hands it to `print` with its file's path, in
// walk order. Returns the exit status.
template <typename Print>
int forEachLevel(const std::vector<std::string>& paths, bool keepCells, Print print) {
    int status = SUCCESS;
    const std::vector<std::string> files = walkPaths(paths, status);
    if (files.empty()) return status;
    pipeline::LevelPipeline pipeline(
        files,
        [keepCells](pipeline::PreparedLevel& prepared, canonical::CanonicalWorkspace& workspace) {
            if (!prepared.invalid()) prepared.prepare(workspace, keepCells);
        },
        pipeline::workerCount());
    std::string out;
    for (std::size_t f = 0; f < files.size();) {
        const pipeline::Batch batch = pipeline.take();
        if (batch.unreadable) reportUnreadable(files[batch.file], status);
        for (const pipeline::PreparedLevel& level : batch.levels) {
            out.clear();
            print(files[batch.file], level, out);
            std::fwrite(out.data(), 1, out.size(), stdout);
        }
        if (batch.lastOfFile) ++f;
    }
    return status;
}

}  // namespace

int listLevels(const std::vector<std::string>& paths) {
    return forEachLevel(
        paths, false,
        [](const std::string& path, const pipeline::PreparedLevel& prepared, std::string& out) {
            const collection::Level& level = prepared.level();
            support::appendFormat(
                out, "%s %lld %lld %lld", path.c_str(), static_cast<long long>(level.levelNumber),
                static_cast<long long>(level.firstLine), static_cast<long long>(level.lastLine));
            if (level.tooLarge) {
                out += " too-large\n";
                return;
            }
            support::appendFormat(out, " %d %d %d", level.playerCell, level.width, level.height);
            if (level.playerCell < 0) {
                out += "\n";
                return;
            }
            // A level without a form prints zeros and no key, as it always has.
            const canonical::CanonicalForm& form = prepared.form();
            support::appendFormat(out, " %d %d %d %d ", form.canonicalWidth, form.canonicalHeight,
                                  form.canonicalPlayerCell, form.variantCode);
            for (std::int32_t b = 0; b < form.keyLength; ++b)
                support::appendFormat(out, "%02x", form.keyBytes[b]);
            out += "\n";
        });
}

int drawLevels(const std::vector<std::string>& paths) {
    return forEachLevel(
        paths, true,
        [](const std::string& path, const pipeline::PreparedLevel& prepared, std::string& out) {
            const collection::Level& level = prepared.level();
            const std::string name = support::levelName(path, level.levelNumber);
            // The note about a level that cannot be drawn holds no ':' and
            // does not start with '#', so it reads back as no level and no key.
            const char* problem = level.tooLarge         ? "is too large"
                                  : level.playerCell < 0 ? "has no player"
                                  : !prepared.hasForm()  ? "has no player inside its walls"
                                                         : nullptr;
            if (problem != nullptr) {
                out += "(" + name + " " + problem + ")\n\n";
                return;
            }
            for (const std::string& row :
                 canonical::drawCanonical(prepared.form(), prepared.cells()))
                out += row + "\n";
            out += "Title: " + name + "\n\n";
        });
}

}  // namespace krovane::inspect
