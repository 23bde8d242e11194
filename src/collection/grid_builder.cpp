#include "collection/grid_builder.h"

#include <algorithm>
#include <array>
#include <bit>

#include "support/simd.h"
#include "support/text.h"

namespace krovane::collection {

namespace {

// The cell of every character, looked up rather than branched on, since
// level text mixes them at random. Walls are written as CELL_WALL at once;
// a level that turns out to have no player gets CELL_BLOCKED back.
constexpr std::array<CellCode, 256> makeCellForCharacter() {
    std::array<CellCode, 256> cells{};
    cells[static_cast<unsigned char>('#')] = CELL_WALL;
    cells[static_cast<unsigned char>('$')] = CELL_BOX;
    cells[static_cast<unsigned char>('*')] = CELL_BOX_ON_GOAL;
    cells[static_cast<unsigned char>('.')] = CELL_GOAL;
    cells[static_cast<unsigned char>('+')] = CELL_GOAL;
    return cells;
}

constexpr std::array<CellCode, 256> CELL_FOR_CHARACTER = makeCellForCharacter();

TextLayout measureRows(std::span<const std::string_view> rows) {
    TextLayout layout;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::size_t firstWall = rows[r].find('#');
        layout.addRow(r, firstWall == std::string_view::npos ? SIZE_MAX : firstWall,
                      rows[r].size());
    }
    return layout;
}

// Floor everywhere, then the ring of CELL_OUTSIDE: one fill for the grid
// rather than one per row, which costs more than the row's text on short
// rows.
void fillFramedGrid(Level& level, std::int32_t W, std::int32_t H) {
    level.width = W;
    level.height = H;
    level.cells.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), CELL_FLOOR);
    CellCode* grid = level.cells.data();
    std::fill_n(grid, W, CELL_OUTSIDE);
    std::fill_n(grid + static_cast<std::size_t>(H - 1) * W, W, CELL_OUTSIDE);
    for (std::int32_t y = 1; y < H - 1; ++y) {
        grid[static_cast<std::size_t>(y) * W] = CELL_OUTSIDE;
        grid[static_cast<std::size_t>(y) * W + W - 1] = CELL_OUTSIDE;
    }
}

#if KROVANE_SSE2
// Eight pairs of characters into the eight cells at `cells`, as the lookup
// table would place them, by comparisons in 16-bit lanes (a pair per lane).
// Returns a bit for each pair that holds a player mark.
unsigned placeEightPairs(__m128i chars, CellCode* cells) {
    const __m128i firsts = _mm_and_si128(chars, _mm_set1_epi16(0x00FF));
    const __m128i seconds = _mm_srli_epi16(chars, 8);
    const __m128i spaceFirst = _mm_cmpeq_epi16(firsts, _mm_set1_epi16(' '));
    const __m128i c =
        _mm_or_si128(_mm_and_si128(spaceFirst, seconds), _mm_andnot_si128(spaceFirst, firsts));
    const auto is = [c](char character) { return _mm_cmpeq_epi16(c, _mm_set1_epi16(character)); };
    const auto cellWhere = [](__m128i where, CellCode cell) {
        return _mm_and_si128(where, _mm_set1_epi16(cell));
    };
    const __m128i plus = is('+');
    const __m128i code =
        _mm_or_si128(_mm_or_si128(cellWhere(is('#'), CELL_WALL), cellWhere(is('$'), CELL_BOX)),
                     _mm_or_si128(cellWhere(is('*'), CELL_BOX_ON_GOAL),
                                  cellWhere(_mm_or_si128(is('.'), plus), CELL_GOAL)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cells), _mm_packus_epi16(code, code));
    const __m128i player = _mm_or_si128(is('@'), plus);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(player, player))) & 0xFFu;
}

unsigned placeEightPairs(const char* text, CellCode* cells) {
    return placeEightPairs(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), cells);
}

// Sixteen pairs, the 32 characters at `text`, into the sixteen cells at
// `cells`: the pairs' first and second characters are gathered into a byte
// each, so that every comparison decides sixteen cells. Returns a bit for
// each pair that holds a player mark.
unsigned placeSixteenPairs(const char* text, CellCode* cells) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16));
    const __m128i low = _mm_set1_epi16(0x00FF);
    const __m128i firsts = _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low));
    const __m128i seconds = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
    const __m128i spaceFirst = _mm_cmpeq_epi8(firsts, _mm_set1_epi8(' '));
    const __m128i c =
        _mm_or_si128(_mm_and_si128(spaceFirst, seconds), _mm_andnot_si128(spaceFirst, firsts));
    const auto is = [c](char character) { return _mm_cmpeq_epi8(c, _mm_set1_epi8(character)); };
    const auto bitWhere = [](__m128i where, CellCode bit) {
        return _mm_and_si128(where, _mm_set1_epi8(static_cast<char>(bit)));
    };
    // A box on a goal is both a box and a goal.
    const __m128i star = is('*');
    const __m128i plus = is('+');
    const __m128i code = _mm_or_si128(
        _mm_or_si128(bitWhere(is('#'), CELL_WALL), bitWhere(_mm_or_si128(is('$'), star), BOX_BIT)),
        bitWhere(_mm_or_si128(_mm_or_si128(is('.'), plus), star), GOAL_BIT));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cells), code);
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(is('@'), plus)));
}
#endif

// One text row into grid row y, read in pairs of characters from the
// margin on; an odd last character pairs with a space. The row's leftmost
// player mark, if any, places the player.
void placeRow(Level& level, std::string_view row, std::size_t margin, std::int32_t y,
              std::int32_t offset) {
    const std::int32_t W = level.width;
    const std::string_view text = row.substr(std::min(margin, row.size()));
    CellCode* gridRow = level.cells.data() + static_cast<std::size_t>(y) * W + offset;
    std::int64_t player = -1;
    const auto place = [&](std::size_t j, char first, char second) {
        const char c = first == ' ' ? second : first;
        gridRow[j] = CELL_FOR_CHARACTER[static_cast<unsigned char>(c)];
        if (c == '@' || c == '+') player = static_cast<std::int64_t>(j);
    };
    const std::size_t pairs = text.size() / 2;
    if (text.size() % 2 == 1) place(pairs, text.back(), ' ');
#if KROVANE_SSE2
    if (pairs >= 8) {
        // Eight pairs at a time, the last eight overlapping the ones before
        // when the row is not a multiple of eight: they are placed alike.
        std::int64_t leftmost = -1;
        for (std::size_t j = 0;; j += 8) {
            if (j + 8 > pairs) j = pairs - 8;
            const unsigned marks = placeEightPairs(text.data() + 2 * j, gridRow + j);
            if (marks != 0 && leftmost < 0) {
                leftmost = static_cast<std::int64_t>(j) + std::countr_zero(marks);
            }
            if (j + 8 == pairs) break;
        }
        if (leftmost >= 0) player = leftmost;
    } else
#endif
    {
        // Right to left, so that the leftmost mark is the last kept; half
        // the pairs are floors, so choosing must not branch.
        for (std::size_t j = pairs; j-- > 0;) place(j, text[2 * j], text[2 * j + 1]);
    }
    if (player >= 0) level.playerCell = y * W + offset + static_cast<std::int32_t>(player);
}

// A level without a player keeps its walls as CELL_BLOCKED.
void blockWalls(Level& level) {
    const std::int32_t W = level.width;
    for (std::int32_t y = 1; y < level.height - 1; ++y) {
        CellCode* gridRow = level.cells.data() + static_cast<std::size_t>(y) * W;
        std::replace(gridRow + 1, gridRow + W - 1, CELL_WALL, CELL_BLOCKED);
    }
}

// Where the grid's rows go: its size, and whether odd rows are shifted.
struct GridShape {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool shifted = false;
};

// The level a layout's grid goes in, and the grid's shape: null when no
// cell remains, marked too large (and gridless) beyond the size limits.
std::unique_ptr<Level> startGrid(std::size_t rowCount, const TextLayout& layout,
                                 std::int64_t levelNumber, std::unique_ptr<Level> spare,
                                 GridShape& shape) {
    if (rowCount == 0) return nullptr;
    if (layout.margin == SIZE_MAX) return nullptr;

    shape.shifted = layout.referenceRow % 2 == 0;
    const std::size_t pairs = (layout.maxLength - layout.margin + 1) / 2 + (shape.shifted ? 1 : 0);
    if (pairs == 0) return nullptr;

    std::unique_ptr<Level> level = reuseLevel(std::move(spare));
    level->levelNumber = levelNumber;
    level->playerCell = -1;
    if (pairs > static_cast<std::size_t>(MAX_GRID_SIDE) ||
        rowCount > static_cast<std::size_t>(MAX_GRID_SIDE)) {
        level->tooLarge = true;
        return level;
    }
    shape.width = static_cast<std::int32_t>(pairs) + 2;
    shape.height = static_cast<std::int32_t>(rowCount) + 2;
    return level;
}

std::int32_t rowOffset(const GridShape& shape, std::size_t r) {
    return (shape.shifted && r % 2 == 1) ? 2 : 1;
}

std::unique_ptr<Level> buildGrid(std::span<const std::string_view> rows, const TextLayout& layout,
                                 std::int64_t levelNumber, std::unique_ptr<Level> spare) {
    GridShape shape;
    std::unique_ptr<Level> level =
        startGrid(rows.size(), layout, levelNumber, std::move(spare), shape);
    if (!level || level->tooLarge) return level;

    fillFramedGrid(*level, shape.width, shape.height);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        placeRow(*level, rows[r], layout.margin, static_cast<std::int32_t>(r) + 1,
                 rowOffset(shape, r));
    }
    if (level->playerCell < 0) blockWalls(*level);
    return level;
}

#if KROVANE_SSE2
// The reader's rows into the level's grid, sixteen pairs at a time, read
// straight from the rows' text: what a row's last step reads past its end
// (the next rows, the padding) lands in cells past its last pair, which a
// store of sixteen floors then clears. A row without trailing spaces ends
// in a character other than a space, so an odd last character is placed
// as the pair rule says whatever follows it. The cells past the last
// row's clearing store are the slack behind the grid; the borders, which
// the stores run over, are put back once every row is in.
void placeRowsSixteenPairsAtATime(Level& level, const LevelRows& rows, std::size_t margin,
                                  const GridShape& shape) {
    constexpr std::size_t SLACK = 16;
    const std::int32_t W = shape.width;
    const std::int32_t H = shape.height;
    const auto gridSize = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    level.width = W;
    level.height = H;
    level.cells.assign(gridSize + SLACK, CELL_FLOOR);
    CellCode* grid = level.cells.data();
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        const std::string_view row = rows.row(r);
        if (row.size() <= margin) continue;
        const char* text = row.data() + margin;
        const std::size_t pairs = (row.size() - margin + 1) / 2;
        const auto y = static_cast<std::int32_t>(r) + 1;
        const std::int32_t offset = rowOffset(shape, r);
        CellCode* gridRow = grid + static_cast<std::size_t>(y) * W + offset;
        std::int64_t leftmost = -1;
        for (std::size_t j = 0; j < pairs; j += 16) {
            unsigned marks = placeSixteenPairs(text + 2 * j, gridRow + j);
            if (pairs - j < 16) marks &= (1u << (pairs - j)) - 1;
            if (marks != 0 && leftmost < 0) {
                leftmost = static_cast<std::int64_t>(j) + std::countr_zero(marks);
            }
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(gridRow + pairs), _mm_setzero_si128());
        // The lowest row with a mark places the player.
        if (leftmost >= 0) level.playerCell = y * W + offset + static_cast<std::int32_t>(leftmost);
    }
    std::fill_n(grid, W, CELL_OUTSIDE);
    for (std::int32_t y = 1; y < H - 1; ++y) {
        grid[static_cast<std::size_t>(y) * W] = CELL_OUTSIDE;
        grid[static_cast<std::size_t>(y) * W + W - 1] = CELL_OUTSIDE;
    }
    std::fill_n(grid + static_cast<std::size_t>(H - 1) * W, W, CELL_OUTSIDE);
    level.cells.resize(gridSize);
}
#endif

}  // namespace

std::unique_ptr<Level> buildGrid(std::span<const std::string> rows, std::int64_t levelNumber,
                                 std::unique_ptr<Level> spare) {
    std::vector<std::string_view> trimmed;
    trimmed.reserve(rows.size());
    for (const std::string& row : rows) trimmed.push_back(support::trimmedRight(row));
    return buildGrid(std::span<const std::string_view>(trimmed), levelNumber, std::move(spare));
}

std::unique_ptr<Level> buildGrid(std::span<const std::string_view> rows, std::int64_t levelNumber,
                                 std::unique_ptr<Level> spare) {
    return buildGrid(rows, measureRows(rows), levelNumber, std::move(spare));
}

std::unique_ptr<Level> buildGrid(LevelRows& rows, std::int64_t levelNumber,
                                 std::unique_ptr<Level> spare) {
    GridShape shape;
    const TextLayout& layout = rows.layout_;
    std::unique_ptr<Level> level =
        startGrid(rows.rowCount(), layout, levelNumber, std::move(spare), shape);
    if (!level || level->tooLarge) return level;
#if KROVANE_SSE2
    // Rows pointed at bring their padding.
    const bool copied = rows.base_ == nullptr;
    if (copied) rows.text_.append(LevelRows::PADDING, ' ');
    placeRowsSixteenPairsAtATime(*level, rows, layout.margin, shape);
    if (copied) rows.text_.resize(rows.text_.size() - LevelRows::PADDING);
#else
    fillFramedGrid(*level, shape.width, shape.height);
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        placeRow(*level, rows.row(r), layout.margin, static_cast<std::int32_t>(r) + 1,
                 rowOffset(shape, r));
    }
#endif
    if (level->playerCell < 0) blockWalls(*level);
    return level;
}

}  // namespace krovane::collection
