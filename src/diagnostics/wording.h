// How the warnings name lines and characters, so that every message words
// them alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace krovane::diagnostics {

// Lines in ascending order, each once, named in runs: "line 5",
// "lines 5 and 7", "lines 5-7, 9 and 12". Past a handful of runs the rest
// are counted: "lines 1, 3, 5, 7, 9 and 4 more lines".
std::string describeLines(std::span<const std::int64_t> lines);

// Lines `first` to `last`: "line 5", "lines 5-7".
std::string describeRange(std::int64_t first, std::int64_t last);

// The characters of `chars`, each quoted: "'$'", "'$' and '-'".
std::string describeChars(std::string_view chars);

// The text with its first letter in upper case, to start a sentence.
std::string capitalised(std::string text);

}  // namespace krovane::diagnostics
