// The oracle way of filing a run's levels, which the run's fast filing must
// report exactly like: every library entry inserted into the sorted index
// one at a time, and each checked file's own levels in a sorted index too.
#pragma once

#include <memory>

#include "check/level_filing.h"
#include "index/oracle_own_index.h"

namespace krovane::testing {

class OracleFiling final : public check::LevelFiling {
  public:
    void addLibraryLevel(index::LevelIndex& index, const index::IndexEntry& entry) const override {
        index.insertEntry(entry);
    }
    void finishLibrary(index::LevelIndex&, unsigned) const override {}
    std::unique_ptr<index::OwnLevelIndex> makeFileIndex() const override {
        return std::make_unique<OracleOwnIndex>();
    }
};

}  // namespace krovane::testing
