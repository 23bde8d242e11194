// The packed key written the plain way, as the oracle for the fast
// listing and packing: cells to codes one at a time, runs cut as they close
// and coded by the run rules, codes written into a bit stream one by one.
#pragma once

#include <cstdint>
#include <vector>

#include "collection/level.h"

namespace krovane::testing {

struct OracleKey {
    std::vector<std::uint8_t> codes;  // one 3-bit code per element
    std::vector<std::uint8_t> bytes;  // the packed key
};

inline std::uint8_t oracleCellCode(collection::CellCode b) {
    int code = (b & 0x1F) != 0 ? 4 : ((b & 0x20) != 0 ? 1 : 0);
    if ((b & 0x40) != 0) code += 2;
    return static_cast<std::uint8_t>(code);
}

// The codes of one run of `n` cells of code `a`.
inline void oracleRun(std::vector<std::uint8_t>& out, std::uint8_t a, int n) {
    while (n > 0) {
        if (a == 1 || a == 2 || a == 3 || a == 6 || n == 1) {
            out.insert(out.end(), static_cast<std::size_t>(n), a);
            return;
        }
        if (a == 0) {
            if (n == 2) {
                out.insert(out.end(), {0, 0});
                return;
            }
            const int m = n - 3 < 7 ? n - 3 : 7;
            out.insert(out.end(), {7, static_cast<std::uint8_t>(m)});
            n -= 3 + m;
            continue;
        }
        // a == 4, a wall
        switch (n) {
            case 2:
                out.push_back(5);
                return;
            case 3:
                out.insert(out.end(), {4, 5});
                return;
            case 4:
                out.insert(out.end(), {5, 5});
                return;
            case 5:
                out.insert(out.end(), {5, 4});
                return;
            default: {
                const int m = n - 6 < 7 ? n - 6 : 7;
                out.insert(out.end(), {6, static_cast<std::uint8_t>(m)});
                n -= 6 + m;
            }
        }
    }
}

inline OracleKey oracleKey(const std::vector<collection::CellCode>& cells) {
    OracleKey key;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= cells.size(); ++i) {
        if (i == cells.size() || oracleCellCode(cells[i]) != oracleCellCode(cells[start])) {
            oracleRun(key.codes, oracleCellCode(cells[start]), static_cast<int>(i - start));
            start = i;
        }
    }
    // Three bits per code, most significant first, the last byte zero-filled.
    int bitsInByte = 0;
    for (const std::uint8_t code : key.codes) {
        for (int bit = 2; bit >= 0; --bit) {
            if (bitsInByte == 0) key.bytes.push_back(0);
            if ((code >> bit) & 1)
                key.bytes.back() |= static_cast<std::uint8_t>(0x80 >> bitsInByte);
            bitsInByte = (bitsInByte + 1) % 8;
        }
    }
    return key;
}

}  // namespace krovane::testing
