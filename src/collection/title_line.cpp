#include "collection/title_line.h"

#include "support/text.h"

namespace krovane::collection {

namespace {

std::string_view trimmed(std::string_view text) {
    return support::trimmedLeft(support::trimmedRight(text));
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isWordChar(char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The characters that draw a level: wall, box, box on goal, goal, player,
// player on goal, the two ways of writing floor, and the space.
bool isLevelChar(char c) {
    switch (c) {
        case '#':
        case '$':
        case '*':
        case '.':
        case '@':
        case '+':
        case '-':
        case '_':
        case ' ':
            return true;
        default:
            return false;
    }
}

// Only spaces and tabs, or nothing: asked of every line that is no row.
bool isBlank(std::string_view line) {
    for (const char c : line) {
        if (c != ' ' && c != '\t') return false;
    }
    return true;
}

}  // namespace

std::string_view titleLineText(std::string_view line) {
    std::string_view text = trimmed(line);
    if (!text.empty() && text.front() == ';') text = trimmed(text.substr(1));
    if (text.size() >= 2 && text.front() == text.back() &&
        (text.front() == '"' || text.front() == '\'')) {
        text = trimmed(text.substr(1, text.size() - 2));
    }
    return text;
}

bool isKeyLine(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view key = trimmed(line.substr(0, colon));
    if (key.empty() || !isLetter(key.front())) return false;
    for (char c : key) {
        if (!isWordChar(c)) return false;
    }
    return true;
}

bool drawnLikeRow(std::string_view line) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos || line[first] == '#') return false;
    bool wall = false;
    for (char c : line) {
        if (!isLevelChar(c)) return false;
        wall = wall || c == '#';
    }
    return wall;
}

void TitleLineTracker::otherLine(std::string_view line) {
    if (isBlank(line)) {
        afterBlank_ = true;
        return;
    }
    titled_ = afterBlank_ && !drawnLikeRow(line) && !isKeyLine(line);
    if (titled_) {
        title_.assign(titleLineText(line));
        titled_ = !title_.empty();
    }
    afterBlank_ = false;
}

std::string_view TitleLineTracker::levelStarts() {
    const std::string_view title = titled_ ? std::string_view(title_) : std::string_view();
    // The level's rows stand before whatever line comes next.
    titled_ = false;
    afterBlank_ = false;
    return title;
}

}  // namespace krovane::collection
