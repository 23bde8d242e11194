/*
 * Compares, trims, repairs and formats byte strings, with no state kept between calls. Both trims
 * return views into the caller's bytes, so a result lasts only as long as those bytes do. The
 * append functions grow the text they are given and leave its earlier content alone. The UTF-8
 * repair walks its input once, asking for each lead byte how far the sequence may reach.
 */
#include "support/text.h"

#include <cstdarg>
#include <cstdio>

namespace krovane::support {

bool equalsUpperAscii(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Only `text` is folded, so a lower-case letter in `upper` never matches.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

std::string_view trimmedRight(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    // "ab  " finds index 1 and keeps 2 bytes; an empty or all-space text finds nothing and gives
    // an empty view.
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string_view trimmedLeft(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    // With nothing but blanks the start is the size, which gives an empty view; passing npos to
    // substr would throw.
    return text.substr(begin == std::string_view::npos ? text.size() : begin);
}

void appendFormat(std::string& out, const char* format, ...) {
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up `args`, so a second pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    // The length leaves out the terminator: 255 characters fit here, 256 take the second pass, and
    // a negative length (an error) appends nothing.
    if (length > 0 && static_cast<std::size_t>(length) < sizeof small) {
        out.append(small, static_cast<std::size_t>(length));
    } else if (length > 0) {
        const std::size_t at = out.size();
        // One byte more than the text, for the terminator vsnprintf writes; the last resize cuts
        // it off.
        out.resize(at + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(length) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(length));
    }
    va_end(again);
}

namespace {

// How many continuation bytes follow a lead byte, and the range its first
// continuation must lie in (which rules out overlong forms, surrogates and
// code points past U+10FFFF); 0 continuations for a byte that leads nothing.
struct Utf8Lead {
    int continuations;
    unsigned char low, high;
};

Utf8Lead utf8Lead(unsigned char byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF};
    if (byte == 0xE0) return {2, 0xA0, 0xBF};
    if (byte == 0xED) return {2, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {2, 0x80, 0xBF};
    if (byte == 0xF0) return {3, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {3, 0x80, 0xBF};
    if (byte == 0xF4) return {3, 0x80, 0x8F};
    return {0, 0, 0};
}

}  // namespace

std::string validUtf8(const std::string& text) {
    static constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += text[i++];
            continue;
        }
        const Utf8Lead lead = utf8Lead(byte);
        // The sequence's length when whole, or how far its valid part reaches.
        std::size_t end = i + 1;
        // Stops at the first byte that does not fit without consuming it, so that byte is read
        // next as a lead: E2 82 41 gives one replacement, then "A".
        for (int k = 0; k < lead.continuations && end < text.size(); ++k, ++end) {
            const auto next = static_cast<unsigned char>(text[end]);
            const unsigned char low = k == 0 ? lead.low : 0x80;
            const unsigned char high = k == 0 ? lead.high : 0xBF;
            if (next < low || next > high) break;
        }
        // A byte that leads nothing also has end - i equal to 0 + 1, so the first test is what
        // keeps it from being copied.
        if (lead.continuations > 0 && end - i == static_cast<std::size_t>(lead.continuations) + 1) {
            out.append(text, i, end - i);
        } else {
            out += REPLACEMENT;
        }
        i = end;
    }
    return out;
}

void appendPadded(std::string& out, long long value, int width) {
    // Room for the longest value: 19 digits and a sign.
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    // Digits of the magnitude, taken as unsigned so that the least value
    // has one too.
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    // Runs at least once, so that zero gives "0".
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--at = '-';
    const auto length = static_cast<int>(end - at);
    // Pads but never cuts: 42 at width 5 gets three spaces, and a longer number is written whole.
    if (length < width) out.append(static_cast<std::size_t>(width - length), ' ');
    out.append(at, end);
}

}  // namespace krovane::support
