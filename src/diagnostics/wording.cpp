/*
 * Turns warning kinds, line numbers and characters into the words that messages use. describeLines
 * and describeChars collect their items as strings and leave the commas and the final "and" to one
 * shared joining step, while describeRange builds its text directly. Nothing is kept between
 * calls.
 */
#include "diagnostics/wording.h"

#include <vector>

#include "diagnostics/warning.h"

namespace krovane::diagnostics {

namespace {

// Runs named in full before the rest are only counted.
constexpr std::size_t RUNS_NAMED = 5;

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The separator goes in front of each part but the first: three parts a, b, c add "a", ",
        // b" and " and c".
        if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
        out += parts[i];
    }
    return out;
}

}  // namespace

std::string_view kindName(Kind kind) {
    switch (kind) {
        case Kind::OffGrid:
            return "off-grid";
        case Kind::RowOutsideLevel:
            return "row-outside-level";
        case Kind::SeveralPlayers:
            return "several-players";
        case Kind::BoxesGoalsUnequal:
            return "boxes-goals-unequal";
        case Kind::AreaAtEdge:
            return "area-at-edge";
        case Kind::OtherGame:
            return "other-game";
        case Kind::NoLevels:
            return "no-levels";
    }
    // Reached only by a value that is none of the enumerators.
    return "unknown";
}

std::string describeLines(std::span<const std::int64_t> lines) {
    std::vector<std::string> runs;
    std::size_t uncounted = 0;
    for (std::size_t i = 0; i < lines.size();) {
        // `end` stops one past the run: for 5, 6, 7, 9 the first run takes indexes 0 to 2 and
        // prints "5-7".
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end] == lines[end - 1] + 1) ++end;
        if (runs.size() < RUNS_NAMED) {
            std::string run = std::to_string(lines[i]);
            if (end - i > 1) run.append("-").append(std::to_string(lines[end - 1]));
            runs.push_back(std::move(run));
        } else {
            // Counts lines, not runs: a sixth run 20-22 adds 3.
            uncounted += end - i;
        }
        i = end;
    }
    if (uncounted > 0) runs.push_back(std::to_string(uncounted) + " more lines");
    const bool one = lines.size() == 1;
    return (one ? "line " : "lines ") + joined(runs);
}

std::string describeRange(std::int64_t first, std::int64_t last) {
    if (first == last) return "line " + std::to_string(first);
    return "lines " + std::to_string(first) + "-" + std::to_string(last);
}

std::string describeChars(std::string_view chars) {
    std::vector<std::string> quoted;
    for (char c : chars) quoted.push_back(std::string("'") + c + "'");
    return joined(quoted);
}

std::string capitalised(std::string text) {
    // Only ASCII a to z changes, 32 being the distance to the capital; a text starting with a
    // digit or a quote comes back as it was.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 32);
    return text;
}

}  // namespace krovane::diagnostics
