// Measures the layout invariant against the canonical form over collection
// files: the time of each per level, on one thread, and how many distinct
// layouts (canonical keys) share an invariant with another.
//
//   invariant-census FILE...
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "canonical/canonical_form.h"
#include "canonical/layout_invariant.h"
#include "collection/collection_parser.h"

namespace {

using krovane::canonical::LayoutInvariant;
using Clock = std::chrono::steady_clock;

// Totals of the whole run, except levels, which holds one batch at a time: main fills it,
// measureBatch times it and adds to the totals, and main empties it again.
struct Census {
    std::vector<std::unique_ptr<krovane::collection::Level>> levels;
    double invariantSeconds = 0;
    double floodSeconds = 0;
    double formSeconds = 0;
    // Each invariant's first key, and the keys that met an invariant held
    // by another key.
    std::unordered_map<LayoutInvariant, std::string> keyOfInvariant;
    // Each key's first invariant, against which later levels with that key are compared.
    std::unordered_map<std::string, LayoutInvariant> invariantOfKey;
    std::size_t flooded = 0;
    long long collisions = 0;
    long long keyWithTwoInvariants = 0;
};

// The grid size is appended so that equal key bytes from a 6x4 and a 4x6 grid stay different
// layouts. The length is passed explicitly, so a zero byte does not end the text.
std::string keyText(const krovane::canonical::CanonicalForm& form) {
    return std::string(reinterpret_cast<const char*>(form.keyBytes.get()),
                       static_cast<std::size_t>(form.keyLength)) +
           '/' + std::to_string(form.canonicalWidth) + 'x' + std::to_string(form.canonicalHeight);
}

// Runs separate timed passes over the same batch and keeps their results by level index, so that
// the map work at the end falls outside every timing.
void measureBatch(Census& census) {
    krovane::canonical::CanonicalWorkspace workspace;
    krovane::canonical::LayoutInvariantMaker maker(workspace.walk());
    std::vector<LayoutInvariant> invariants(census.levels.size());
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < census.levels.size(); ++i) {
        invariants[i] = maker.of(*census.levels[i]);
    }
    const Clock::time_point middle = Clock::now();
    // The player's area flooded alone, the invariant's first step, after
    // the invariants so that they meet the levels as they come.
    std::size_t flooded = 0;
    for (const auto& level : census.levels) flooded += workspace.walk().floodAreaRows(*level);
    census.flooded += flooded;
    const Clock::time_point formStart = Clock::now();
    census.floodSeconds += std::chrono::duration<double>(formStart - middle).count();
    std::vector<std::string> keys(census.levels.size());
    for (std::size_t i = 0; i < census.levels.size(); ++i) {
        std::optional<krovane::canonical::CanonicalForm> form =
            workspace.computeCanonicalForm(*census.levels[i]);
        // Levels without a form share one key, which no real key can equal because keyText puts a
        // slash in each.
        keys[i] = form ? keyText(*form) : std::string("none");
    }
    const Clock::time_point formed = Clock::now();
    census.invariantSeconds += std::chrono::duration<double>(middle - start).count();
    census.formSeconds += std::chrono::duration<double>(formed - formStart).count();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // emplace leaves an existing entry alone, so a repeated layout is only compared and never
        // reaches the collision count.
        auto [byKey, newKey] = census.invariantOfKey.emplace(keys[i], invariants[i]);
        if (!newKey) {
            census.keyWithTwoInvariants += byKey->second != invariants[i];
            continue;
        }
        auto [byInvariant, newInvariant] = census.keyOfInvariant.emplace(invariants[i], keys[i]);
        // Three layouts with one invariant add 2: the first claims it, the other two find it
        // taken.
        census.collisions += !newInvariant;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Census census;
    long long levelCount = 0;
    for (int a = 1; a < argc; ++a) {
        krovane::collection::CollectionReader reader;
        if (!reader.open(argv[a])) continue;
        while (reader.readLevels(census.levels, 4096) > 0) {
            levelCount += static_cast<long long>(census.levels.size());
            measureBatch(census);
            // Moving leaves null pointers in the vector, so it must be cleared before the next
            // batch is measured.
            for (auto& level : census.levels) reader.spares.push_back(std::move(level));
            census.levels.clear();
        }
    }
    // Turns total seconds into microseconds per level: 0.5 s over 250,000 levels is 0.5 * 4 = 2
    // us. Without levels the factor is 0, which avoids a division by zero.
    const double perLevel = levelCount > 0 ? 1e6 / static_cast<double>(levelCount) : 0;
    std::printf("levels %lld, layouts %zu, invariants %zu\n", levelCount,
                census.invariantOfKey.size(), census.keyOfInvariant.size());
    std::printf("invariant %.3f us/level, canonical form %.3f us/level\n",
                census.invariantSeconds * perLevel, census.formSeconds * perLevel);
    std::printf("of which the area flood %.3f us/level (%zu levels by row masks)\n",
                census.floodSeconds * perLevel, census.flooded);
    std::printf("layouts sharing an invariant with another layout: %lld\n", census.collisions);
    std::printf("layouts with two invariants (must be 0): %lld\n", census.keyWithTwoInvariants);
    // A layout with differing invariants makes the run fail, whereas collisions are only reported.
    return census.keyWithTwoInvariants == 0 ? 0 : 1;
}
