// What the page shows for each level of a submission: its verdict.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace krovane::web {

enum class Verdict {
    Copy,     // the same puzzle as a library level or an earlier level of its file
    Variant,  // near such a level, not the same puzzle
    New,      // neither
    Invalid,  // not a puzzle the tool can compare: no player, say
};

// "copy", "variant", "new", "invalid": the page's data-verdict.
const char* verdictName(Verdict verdict);

struct SubmittedLevel {
    std::string file;  // as the submission names it
    std::int64_t level = 0;
    std::string title;  // the level's Title, when its file gives one
    Verdict verdict = Verdict::New;
};

}  // namespace krovane::web
