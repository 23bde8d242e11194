// The JSON writers' layout check: a document written a piece at a time must
// be byte for byte what nlohmann's dump of the whole document would print
// (two spaces a level, its separators and escapes, a final line break).
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace krovane::testing {

inline void expectWholeDocumentLayout(const std::string& text) {
    const nlohmann::ordered_json whole = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(whole.dump(2) + "\n", text);
}

}  // namespace krovane::testing
