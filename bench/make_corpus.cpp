// Writes a deterministic benchmark corpus: a "Collections" tree of reference
// levels shaped like real ones (20 to 80 floor cells, boxes, goals, inner
// walls, irregular outlines), about one in twenty a true duplicate of an
// earlier level (turned, mirrored, moved, or with the player moved within its
// region), and a check file.
//
//   make-corpus DIR LEVELS FILES CHECK [SEED]
//   make-corpus --big-check DIR LEVELS CHECK [SEED]
//   make-corpus --same-key DIR
//   make-corpus --near DIR LEVELS FILES [SEED]
//   make-corpus --review DIR LEVELS FILES CHECK [SEED]
//   make-corpus --corridor FILE
//   make-corpus --room FILE
//
// The --big-check form writes the same levels the way round that a keeper
// merging an archive meets: the LEVELS levels as one check file, the CHECK
// levels as the only library file, Collections/ref.hsb.
//
// The --near form writes a Collections tree for near-duplicate searches:
// about one level in five is a planted variant of an earlier one, turned and
// mirrored at random: one to four cells changed, the board with new boxes
// and goals, the boxes and goals swapped, or the player moved.
//
// The --review form writes the corpus of the first form with a check file
// for krovane-inspect --review: a third of its levels duplicates of recent
// library levels, a third variants of them (as --near plants), a third new.
//
// The --corridor form writes 5,000 copies of one corridor that winds over 65
// rows of 80 cells, cut by boxes into 100 regions of 1 to 100 cells (no
// symmetry maps one onto another), the player in region i mod 100 of copy
// i: 100 puzzles of one layout. The --room form writes 5,000 levels of one
// room of 75 rows of 75 cells, the player in a corner and a goal in the
// other, each with one box on a different cell.
//
// The --same-key form writes 1,000 library levels of one large room that differ
// only in the player's cell, and 1,000 check levels whose players are cut off
// from all of them by a row of boxes: every lookup meets 1,000 equal keys.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Axial hex coordinates (q, r) held in a square array around the origin.
constexpr int SIDE = 64;
constexpr int ORIGIN = SIDE / 2;
constexpr int STEPS[6][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, -1}, {-1, 1}};

struct Cell {
    int q, r;
    char c;
};

// One level as a list of non-space characters at axial positions.
using Level = std::vector<Cell>;

class Generator {
  public:
    explicit Generator(std::uint32_t seed) : rng_(seed) {}

    Level fresh() {
        std::vector<std::uint8_t> inBlob(SIDE * SIDE, 0);
        std::vector<std::pair<int, int>> blob = {{0, 0}};
        inBlob[index(0, 0)] = 1;
        const int target = 20 + static_cast<int>(rng_() % 61);
        while (static_cast<int>(blob.size()) < target) {
            auto [q, r] = blob[rng_() % blob.size()];
            const int* s = STEPS[rng_() % 6];
            int nq = q + s[0], nr = r + s[1];
            if (std::abs(nq) > 20 || std::abs(nr) > 20 || inBlob[index(nq, nr)]) continue;
            inBlob[index(nq, nr)] = 1;
            blob.push_back({nq, nr});
        }
        Level level;
        std::vector<std::uint8_t> walled(SIDE * SIDE, 0);
        for (auto [q, r] : blob) {
            for (const auto& s : STEPS) {
                int nq = q + s[0], nr = r + s[1];
                if (!inBlob[index(nq, nr)] && !walled[index(nq, nr)]) {
                    walled[index(nq, nr)] = 1;
                    level.push_back({nq, nr, '#'});
                }
            }
        }
        static const char contents[] = "          $$..*#";
        for (std::size_t i = 0; i < blob.size(); ++i) {
            char c = i == 0 ? '@' : contents[rng_() % 16];
            // Floor too, so that variants can put boxes and goals on it.
            level.push_back({blob[i].first, blob[i].second, c});
        }
        return level;
    }

    // A true duplicate: turned and mirrored at random, and sometimes with the
    // player stepped onto a free neighbouring cell of its region.
    Level duplicate(const Level& source) {
        Level level = source;
        if (rng_() % 3 == 0) movePlayer(level);
        const bool mirror = rng_() % 2 == 1;
        const int turns = static_cast<int>(rng_() % 6);
        for (Cell& cell : level) {
            if (mirror) {
                cell.q += cell.r;
                cell.r = -cell.r;
            }
            for (int t = 0; t < turns; ++t) {
                int q = -cell.r;
                cell.r = cell.q + cell.r;
                cell.q = q;
            }
        }
        return level;
    }

    // A near duplicate of one of five kinds, turned and mirrored as a
    // duplicate is.
    Level variant(const Level& source) {
        Level level = source;
        std::vector<Cell*> inside;  // cells other than walls and the player
        for (Cell& cell : level) {
            if (cell.c != '#' && cell.c != '@') inside.push_back(&cell);
        }
        static const char contents[] = "   $.*";
        switch (rng_() % 5) {
            case 0:
            case 1:  // one to four cells' boxes and goals changed
                for (int k = 1 + static_cast<int>(rng_() % 4); k > 0 && !inside.empty(); --k) {
                    Cell* cell = inside[rng_() % inside.size()];
                    const char was = cell->c;
                    while (cell->c == was) cell->c = contents[2 + rng_() % 4];
                }
                break;
            case 2:  // the board with new boxes and goals
                for (Cell* cell : inside) cell->c = contents[rng_() % 6];
                break;
            case 3:  // the reverse
                for (Cell* cell : inside)
                    cell->c = cell->c == '$' ? '.' : cell->c == '.' ? '$' : cell->c;
                break;
            default:
                movePlayer(level);
                break;
        }
        return duplicate(level);
    }

    std::uint32_t next() { return rng_(); }

  private:
    static int index(int q, int r) { return (r + ORIGIN) * SIDE + q + ORIGIN; }

    // Onto a free neighbouring cell: the floor there takes the player, and
    // the player's cell becomes floor. Looked up by position, as turned
    // levels reach beyond the generator's square.
    void movePlayer(Level& level) {
        std::map<std::pair<int, int>, Cell*> at;
        Cell* player = nullptr;
        for (Cell& cell : level) {
            at[{cell.q, cell.r}] = &cell;
            if (cell.c == '@') player = &cell;
        }
        if (player == nullptr) return;
        for (int tries = 0; tries < 6; ++tries) {
            const int* s = STEPS[rng_() % 6];
            const auto target = at.find({player->q + s[0], player->r + s[1]});
            if (target != at.end() && target->second->c == ' ') {
                target->second->c = '@';
                player->c = ' ';
                return;
            }
        }
    }

    std::mt19937 rng_;
};

// Draws a level as text: two columns per cell, rows indented by `indent`.
void appendText(std::string& out, const Level& level, int indent) {
    int minRow = 1 << 30, maxRow = -(1 << 30), minCol = 1 << 30;
    for (const Cell& cell : level) {
        minRow = std::min(minRow, cell.r);
        maxRow = std::max(maxRow, cell.r);
        minCol = std::min(minCol, 2 * cell.q + cell.r);
    }
    std::vector<std::string> rows(static_cast<std::size_t>(maxRow - minRow + 1));
    for (const Cell& cell : level) {
        std::string& row = rows[static_cast<std::size_t>(cell.r - minRow)];
        std::size_t col = static_cast<std::size_t>(2 * cell.q + cell.r - minCol + indent);
        if (row.size() <= col) row.resize(col + 1, ' ');
        row[col] = cell.c;
    }
    for (const std::string& row : rows) {
        out += row;
        out += '\n';
    }
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "make-corpus: cannot write %s\n", path.string().c_str());
        std::exit(1);
    }
}

void appendLevel(std::string& out, const Level& level, Generator& gen, long number) {
    appendText(out, level, static_cast<int>(gen.next() % 8));
    out += "Title: Level " + std::to_string(number) + "\n\n";
}

int writeCorpus(const std::filesystem::path& dir, long levels, long files, long check,
                std::uint32_t seed, bool bigCheck, bool near = false, bool review = false) {
    Generator gen(seed);
    std::vector<Level> recent;  // duplicates come from the last few thousand levels
    auto nextLevel = [&]() {
        // One in twenty a duplicate; with `near`, three more a variant.
        const std::uint32_t pick = recent.empty() ? 20 : gen.next() % 20;
        Level level = pick == 0          ? gen.duplicate(recent[gen.next() % recent.size()])
                      : near && pick < 4 ? gen.variant(recent[gen.next() % recent.size()])
                                         : gen.fresh();
        if (recent.size() < 4096) {
            recent.push_back(level);
        } else {
            recent[gen.next() % recent.size()] = level;
        }
        return level;
    };
    long written = 0;
    for (long f = 0; f < files; ++f) {
        const long count = levels / files + (f < levels % files ? 1 : 0);
        std::string text = "Title: Corpus file " + std::to_string(f) + "\nAuthor: make-corpus\n\n";
        for (long i = 0; i < count; ++i) appendLevel(text, nextLevel(), gen, ++written);
        char name[64];
        std::snprintf(name, sizeof name, "set%02ld/file%05ld.hsb", f % 10, f);
        writeFile(bigCheck ? dir / "check.hsb" : dir / "Collections" / name, text);
    }
    std::string text = "Title: Levels to check\n\n";
    for (long i = 0; i < check; ++i) {
        // Every other level a duplicate; for a review, a third each of
        // duplicates, variants and fresh levels.
        const long kind = review ? i % 3 : i % 2 == 0 ? 0 : 2;
        Level level =
            kind == 0 && !recent.empty()   ? gen.duplicate(recent[gen.next() % recent.size()])
            : kind == 1 && !recent.empty() ? gen.variant(recent[gen.next() % recent.size()])
                                           : gen.fresh();
        appendLevel(text, level, gen, i + 1);
    }
    writeFile(bigCheck ? dir / "Collections" / "ref.hsb" : dir / "check.hsb", text);
    return 0;
}

// A hexagonal room split by a row of boxes; the player's cell is the only
// difference between the levels.
int writeSameKey(const std::filesystem::path& dir) {
    constexpr int RADIUS = 26;
    auto inside = [](int q, int r) {
        return std::abs(q) <= RADIUS && std::abs(r) <= RADIUS && std::abs(q + r) <= RADIUS;
    };
    Level room;
    std::vector<std::pair<int, int>> top, bottom;
    for (int r = -RADIUS - 1; r <= RADIUS + 1; ++r) {
        for (int q = -RADIUS - 1; q <= RADIUS + 1; ++q) {
            if (inside(q, r)) {
                if (r == 0) room.push_back({q, r, '$'});
                if (r < 0) top.push_back({q, r});
                if (r > 0) bottom.push_back({q, r});
                continue;
            }
            bool nextToRoom = false;
            for (const auto& s : STEPS) nextToRoom = nextToRoom || inside(q + s[0], r + s[1]);
            if (nextToRoom) room.push_back({q, r, '#'});
        }
    }
    room.push_back({0, -RADIUS, '.'});
    Generator gen(1);
    auto writeLevels = [&](const std::vector<std::pair<int, int>>& places,
                           const std::filesystem::path& path) {
        std::string text;
        for (int i = 0; i < 1000; ++i) {
            Level level = room;
            auto [q, r] = places[static_cast<std::size_t>(i) % places.size()];
            level.push_back({q, r, q == 0 && r == -RADIUS ? '+' : '@'});
            appendLevel(text, level, gen, i + 1);
        }
        writeFile(path, text);
    };
    writeLevels(top, dir / "Collections" / "room.hsb");
    writeLevels(bottom, dir / "check.hsb");
    return 0;
}

// Text rows from cells at text positions (x, y), x + y even.
std::string drawText(const std::map<std::pair<int, int>, char>& cells, int width, int height) {
    std::string text;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const auto at = cells.find({x, y});
            row += at == cells.end() ? ' ' : at->second;
        }
        row.erase(row.find_last_not_of(' ') + 1);
        text += row + "\n";
    }
    return text;
}

int writeCorridor(const std::filesystem::path& file) {
    constexpr int WIDTH = 80, ROWS = 65, X0 = 4;
    // The corridor's cells in order: even text rows left to right and back,
    // joined at alternate ends through one cell of the odd row between.
    std::vector<std::pair<int, int>> path;
    for (int k = 0; k < ROWS; ++k) {
        for (int c = 0; c < WIDTH; ++c) {
            const int column = k % 2 == 0 ? c : WIDTH - 1 - c;
            path.push_back({X0 + 2 * column, 2 * k + 1});
        }
        if (k + 1 < ROWS) path.push_back({k % 2 == 0 ? X0 + 2 * WIDTH - 1 : X0 - 1, 2 * k + 2});
    }
    const int width = X0 + 2 * WIDTH + 2, height = 2 * ROWS + 1;
    std::map<std::pair<int, int>, char> base;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((x + y) % 2 == 1) base[{x, y}] = '#';
        }
    }
    std::vector<std::pair<int, int>> firstOf;
    std::size_t at = 0;
    for (int region = 0; region < 100; ++region) {
        firstOf.push_back(path[at]);
        for (int k = 0; k <= region; ++k) base[path[at++]] = ' ';
        if (region < 99) base[path[at++]] = '$';
    }
    std::string text;
    for (int copy = 0; copy < 5000; ++copy) {
        std::map<std::pair<int, int>, char> level = base;
        level[firstOf[static_cast<std::size_t>(copy % 100)]] = '@';
        text += drawText(level, width, height) + "\n";
    }
    writeFile(file, text);
    return 0;
}

int writeRoom(const std::filesystem::path& file) {
    constexpr int SIZE = 75;
    std::string text;
    std::string wall = " #";
    for (int c = 0; c < SIZE; ++c) wall += " #";
    for (int copy = 0; copy < 5000; ++copy) {
        const int box = 2 + copy;
        text += wall + "\n";
        for (int r = 0; r < SIZE; ++r) {
            std::string row = r % 2 == 0 ? "#" : " #";
            for (int c = 0; c < SIZE; ++c) {
                const int cell = r * SIZE + c;
                row += cell == 0                 ? " @"
                       : cell == box             ? " $"
                       : cell == SIZE * SIZE - 1 ? " ."
                                                 : "  ";
            }
            text += row + " #\n";
        }
        text += wall + "\n\n";
    }
    writeFile(file, text);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--same-key") return writeSameKey(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--corridor") return writeCorridor(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--room") return writeRoom(argv[2]);
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--near") {
        const long levels = std::atol(argv[3]), files = std::atol(argv[4]);
        if (levels < 0 || files <= 0) {
            std::fprintf(stderr, "make-corpus: LEVELS must be >= 0 and FILES > 0\n");
            return 1;
        }
        const auto seed =
            static_cast<std::uint32_t>(argc == 6 ? std::strtoul(argv[5], nullptr, 10) : 1);
        return writeCorpus(argv[2], levels, files, 0, seed, false, true);
    }
    if ((argc == 6 || argc == 7) && std::string(argv[1]) == "--review") {
        const long levels = std::atol(argv[3]), files = std::atol(argv[4]),
                   check = std::atol(argv[5]);
        if (levels < 0 || files <= 0 || check < 0) {
            std::fprintf(stderr, "make-corpus: LEVELS and CHECK must be >= 0 and FILES > 0\n");
            return 2;
        }
        const auto seed =
            static_cast<std::uint32_t>(argc == 7 ? std::strtoul(argv[6], nullptr, 10) : 1);
        return writeCorpus(argv[2], levels, files, check, seed, false, false, true);
    }
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--big-check") {
        const long levels = std::atol(argv[3]), check = std::atol(argv[4]);
        if (levels < 0 || check < 0) {
            std::fprintf(stderr, "make-corpus: LEVELS and CHECK must be >= 0\n");
            return 2;
        }
        const auto seed =
            static_cast<std::uint32_t>(argc == 6 ? std::strtoul(argv[5], nullptr, 10) : 1);
        return writeCorpus(argv[2], levels, 1, check, seed, true);
    }
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: make-corpus DIR LEVELS FILES CHECK [SEED]\n"
                     "       make-corpus --big-check DIR LEVELS CHECK [SEED]\n"
                     "       make-corpus --same-key DIR\n"
                     "       make-corpus --near DIR LEVELS FILES [SEED]\n"
                     "       make-corpus --review DIR LEVELS FILES CHECK [SEED]\n"
                     "       make-corpus --corridor FILE\n"
                     "       make-corpus --room FILE\n");
        return 2;
    }
    const long levels = std::atol(argv[2]), files = std::atol(argv[3]), check = std::atol(argv[4]);
    if (levels < 0 || files < 1 || check < 0) {
        std::fprintf(stderr, "make-corpus: LEVELS and CHECK must be >= 0, FILES >= 1\n");
        return 2;
    }
    const auto seed =
        static_cast<std::uint32_t>(argc == 6 ? std::strtoul(argv[5], nullptr, 10) : 1);
    return writeCorpus(argv[1], levels, files, check, seed, false);
}
