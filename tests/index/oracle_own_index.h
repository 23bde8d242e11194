// A checked file's own levels kept the oracle way, in a LevelIndex filled
// one entry at a time: the oracle the flat FileIndex must answer like.
#pragma once

#include "index/file_index.h"
#include "index/level_index.h"

namespace krovane::testing {

class OracleOwnIndex final : public index::OwnLevelIndex {
  public:
    void insertEntry(const index::IndexEntry& entry) override {
        index::IndexEntry unnamed = entry;
        unnamed.collectionName = nullptr;
        sorted_.insertEntry(unnamed);
    }

    void visitEqual(const index::IndexEntry& probe, const Visit& visit) const override {
        std::uint32_t position = 0;
        for (std::optional<index::IndexEntry> other = sorted_.findEntry(probe, &position);
             other && index::compareEntries(*other, probe) == 0;
             other = sorted_.entryAt(++position)) {
            if (visit(*other)) return;
        }
    }

  private:
    index::LevelIndex sorted_;
};

}  // namespace krovane::testing
