/*
 * Edits strings in place: folds ASCII case, trims either end and appends printf-style text after
 * what the string already holds. A string of nothing but spaces trims to empty.
 */
#include "collection/text.h"

#include <cstdarg>
#include <cstdio>

namespace krovane {

void toUpperAscii(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

void trimRight(std::string& text) {
    const std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
}

void trimLeft(std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    text.erase(0, begin == std::string::npos ? text.size() : begin);
}

void appendFormat(std::string& out, const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    // 255 characters still fit beside the terminating null; 256 take the second pass, and a
    // negative length appends nothing.
    if (length > 0 && static_cast<std::size_t>(length) < sizeof small) {
        out.append(small, static_cast<std::size_t>(length));
    } else if (length > 0) {
        const std::size_t at = out.size();
        // The extra byte holds the null that vsnprintf writes; the last resize drops it.
        out.resize(at + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(length) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(length));
    }
    va_end(again);
}

}  // namespace krovane
