// The earlier levels of one checked file, grouped by canonical layout: a
// lookup yields the entries equal to a level, nearest preceding first, and
// both lookup and insertion take constant time on average, so a file of
// millions of levels is matched in linear time. It keeps its entries in a
// store of its own.
//
// It must answer exactly as a LevelIndex filled one entry at a time does
// (equal entries newest first); the run compares the two on generated files
// (e2e.deferred-order-matches-insertion, through krovane-straight), and
// `sortedReference` makes it that LevelIndex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "index/level_index.h"

namespace krovane {

class FileIndex {
  public:
    explicit FileIndex(bool sortedReference = false) : sortedReference_(sortedReference) {}

    // Stores a copy of the entry, key bytes included; its collection name,
    // if any, must outlive the index.
    void insertEntry(const IndexEntry& entry);

    // Calls `visit` with each entry equal to `probe`, newest first, until it
    // returns true.
    template <typename Visit>
    void visitEqual(const IndexEntry& probe, Visit visit) const {
        if (sortedReference_) {
            std::uint32_t position = 0;
            for (const IndexEntry* other = sorted_.findEntry(probe, &position);
                 other != nullptr && compareEntries(*other, probe) == 0;
                 other = sorted_.entryAt(++position)) {
                if (visit(*other)) return;
            }
            return;
        }
        if (groups_.empty()) return;
        for (std::size_t i = groups_[findGroup(probe, layoutHash(probe))].newest; i != NONE;
             i = slots_[i].older) {
            if (visit(*slots_[i].entry)) return;
        }
    }

  private:
    static constexpr std::size_t NONE = ~std::size_t{0};

    struct Slot {
        const IndexEntry* entry;
        std::size_t older;  // the next older equal entry, or NONE
    };
    // One cell of the open-addressing table: a layout's hash and its newest
    // entry's slot, or NONE for an empty cell. The table's size is a power
    // of two, at most half full, probed linearly; the stored hash spares most
    // probes a look at the entry.
    struct Group {
        std::uint64_t hash;
        std::size_t newest;
    };

    // Hashes exactly what compareEntries compares: key length, size, bytes.
    static std::uint64_t layoutHash(const IndexEntry& entry);
    // The cell holding `probe`'s layout, or the empty cell where it belongs.
    std::size_t findGroup(const IndexEntry& probe, std::uint64_t hash) const;
    void growGroups();

    bool sortedReference_;
    EntryStore store_;
    std::vector<Slot> slots_;
    std::vector<Group> groups_;
    std::size_t groupCount_ = 0;
    LevelIndex sorted_;
};

}  // namespace krovane
