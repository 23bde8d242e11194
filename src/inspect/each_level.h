// The listing's and the drawings' one walk: every level of the files the
// paths name, in walk order. Canonical forms are worked out on the level
// pipeline; each level is printed as its batch comes back.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "inspect/arguments.h"
#include "pipeline/level_pipeline.h"

namespace krovane::inspect {

// Prepares every level of the files `paths` name (with its canonical cells
// when `keepCells`) and hands it to `print` with its file's path and the
// text to append its lines to, in walk order. Returns the exit status.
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

}  // namespace krovane::inspect
