// Where a run files its levels: library levels into the run-wide index,
// and each checked file's own levels into an index of their own. The run's
// filing is the fast one: library entries wait unsorted and are ordered
// once when the library phase ends, and a checked file's levels go into a
// flat hash table. Tests hand a run the oracle filing (every entry inserted
// into a sorted index one at a time, tests/check/oracle_filing.h) and
// compare the reports.
#pragma once

#include <memory>

#include "index/file_index.h"
#include "index/level_index.h"

namespace krovane::check {

class LevelFiling {
  public:
    virtual ~LevelFiling() = default;

    // One library entry, in walk order; its collection name is kept by
    // `index`.
    virtual void addLibraryLevel(index::LevelIndex& index,
                                 const index::IndexEntry& entry) const = 0;
    // After the last library entry, before the first lookup; `threads`
    // may share the work.
    virtual void finishLibrary(index::LevelIndex& index, unsigned threads) const = 0;
    // An empty index for one checked file's own levels.
    virtual std::unique_ptr<index::OwnLevelIndex> makeFileIndex() const = 0;
};

class FastFiling final : public LevelFiling {
  public:
    void addLibraryLevel(index::LevelIndex& index, const index::IndexEntry& entry) const override {
        index.appendPending(entry);
    }
    void finishLibrary(index::LevelIndex& index, unsigned threads) const override {
        index.finishPending(threads);
    }
    std::unique_ptr<index::OwnLevelIndex> makeFileIndex() const override {
        return std::make_unique<index::FileIndex>();
    }
};

}  // namespace krovane::check
