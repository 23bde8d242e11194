// Byte-string helpers of the collection format: ASCII-only case folding and
// the trimming rules of key lines and level rows.
#pragma once

#include <string>

namespace krovane {

// Turns a-z into A-Z and leaves every other byte alone.
void toUpperAscii(std::string& text);
// Removes trailing spaces (byte 32 only).
void trimRight(std::string& text);
// Removes leading spaces and tabs.
void trimLeft(std::string& text);

}  // namespace krovane
