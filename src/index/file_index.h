// A checked file's own earlier levels: the interface the matcher asks, and
// the run's flat hash table behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "index/level_index.h"

namespace krovane::index {

// The earlier levels of one checked file, asked as the matcher asks them:
// the entries equal to a level, nearest preceding first. FileIndex is the
// run's own; tests hand the run a LevelIndex filled one entry at a time to
// compare (tests/check/oracle_filing.h).
class OwnLevelIndex {
  public:
    using Visit = std::function<bool(const IndexEntry&)>;

    virtual ~OwnLevelIndex() = default;
    // Stores a copy of the entry, key bytes included. Levels of checked
    // files have no collection name, so none is kept.
    virtual void insertEntry(const IndexEntry& entry) = 0;
    // Calls `visit` with each entry equal to `probe`, newest first, until it
    // returns true.
    virtual void visitEqual(const IndexEntry& probe, const Visit& visit) const = 0;
    // Says that `entry` will be asked about soon, so that an index can start
    // fetching what that will read. Changes no answer.
    virtual void expect(const IndexEntry& entry) const { (void)entry; }
    // visitEqual, then insertEntry, of one entry: an index that can finds
    // the entry's place once for both.
    virtual void visitThenInsert(const IndexEntry& entry, const Visit& visit) {
        visitEqual(entry, visit);
        insertEntry(entry);
    }
};

// The file's levels grouped by canonical layout: both lookup and insertion
// take constant time on average, so a file of millions of levels is matched
// in linear time. It keeps its entries in a store of its own. It must answer
// exactly as a LevelIndex filled one entry at a time
// (tests/index/file_index_test.cpp, and e2e.deferred-order-matches-insertion
// through krovane-oracle).
class FileIndex final : public OwnLevelIndex {
  public:
    void insertEntry(const IndexEntry& entry) override;
    void visitEqual(const IndexEntry& probe, const Visit& visit) const override;
    // Fetches the table cell where `entry`'s layout is looked up into the
    // cache: in a file of millions of levels the table is far larger than
    // the cache, and otherwise every lookup waits for memory.
    void expect(const IndexEntry& entry) const override;
    // Hashes the layout and probes the table once, where the two calls
    // would each do both: every level of a checked file comes this way.
    void visitThenInsert(const IndexEntry& entry, const Visit& visit) override;

  private:
    // Slots are numbered in 32 bits, as the library index numbers its
    // entries: a file of 2^32 levels would need far more memory for its
    // entries than a machine has.
    using SlotNumber = std::uint32_t;
    static constexpr SlotNumber NONE = UINT32_MAX;

    struct Slot {
        StoredEntry entry;
        SlotNumber older;  // the next older equal entry, or NONE
    };
    // One cell of the open-addressing table: a layout's hash, which picks
    // the cell, and its newest entry's slot, or NONE for an empty cell;
    // eight bytes, as a file of millions of levels makes the table far
    // larger than the cache. The table's size is a power of two, at most
    // half full, probed linearly; the stored hash spares most probes a look
    // at the entry.
    struct Group {
        std::uint32_t hash;
        SlotNumber newest;
    };

    // Hashes exactly what compareLayouts compares, key length, size and
    // bytes, into 32 bits whose low ones pick the cell.
    static std::uint32_t layoutHash(const EntryForm& form);
    // The cell holding `probe`'s layout, or the empty cell where it belongs.
    std::size_t findGroup(const IndexEntry& probe, std::uint32_t hash) const;
    void growGroups();
    // Stores `entry` as the newest of the group in table cell `at`, found
    // for its hash once the table had room for one more group.
    void addToGroup(const IndexEntry& entry, std::size_t at, std::uint32_t hash);
    // Grows the table, when needed, so that one more group fits.
    void makeRoomForGroup();

    // Slots in chunks that never move: a file of millions of levels fills
    // them without copying them over and over as a vector doubles.
    static constexpr std::size_t SLOT_MASK = (std::size_t{1} << 12) - 1;
    Slot& slot(std::size_t i) { return slotChunks_[i >> 12][i & SLOT_MASK]; }
    const Slot& slot(std::size_t i) const { return slotChunks_[i >> 12][i & SLOT_MASK]; }

    EntryStore store_;
    std::vector<std::unique_ptr<Slot[]>> slotChunks_;
    std::size_t slotCount_ = 0;
    // The table of a file of millions of levels takes huge pages.
    std::vector<Group, platform::LargeBufferAllocator<Group>> groups_;
    std::size_t groupCount_ = 0;
};

}  // namespace krovane::index
