#include "support/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

namespace krovane::support {
namespace {

// A padded number is written exactly as printf's "%*lld" writes it: short
// and long numbers, negative ones and the extremes.
TEST(Text, PaddedNumbersAreWrittenAsPrintfWritesThem) {
    const long long values[] = {0,      7,         -7,        12345,     123456, -1234,
                                -12345, 999999999, LLONG_MAX, LLONG_MIN, 100000, -100000};
    for (const int width : {1, 5, 10, 25}) {
        for (const long long value : values) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%*lld", width, value);
            std::string text = "x";
            appendPadded(text, value, width);
            EXPECT_EQ(text, std::string("x") + expected) << value << " " << width;
        }
    }
}

}  // namespace
}  // namespace krovane::support
