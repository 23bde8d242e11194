// Byte-string helpers: ASCII-only case folding and the trimming rules of key
// lines and level rows, and printf into a growing text for the reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace krovane::support {

// Equal up to ASCII case (a-z against A-Z); `upper` is in upper case.
bool equalsUpperAscii(std::string_view text, std::string_view upper);
// Without trailing spaces (byte 32 only).
std::string_view trimmedRight(std::string_view text);
// Without leading spaces and tabs.
std::string_view trimmedLeft(std::string_view text);

// How the tools name a level for people: "PATH level N".
inline std::string levelName(const std::string& path, std::int64_t number) {
    return path + " level " + std::to_string(number);
}

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD,
// one for each maximal invalid part, as Unicode recommends (and as the
// JSON writer does): pages that declare UTF-8 then hold only UTF-8.
std::string validUtf8(const std::string& text);

// "1 file", "3 files": a count with its noun in the right number.
inline std::string countOf(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// printf appended to a text.
[[gnu::format(printf, 2, 3)]] void appendFormat(std::string& out, const char* format, ...);

// A number appended as printf's "%*lld" would write it, `width` wide: the
// report's lines hold several per level, cheaper written this way.
void appendPadded(std::string& out, long long value, int width);

}  // namespace krovane::support
