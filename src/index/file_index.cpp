#include "index/file_index.h"

#include <string_view>

namespace krovane {

std::uint64_t FileIndex::layoutHash(const EntryForm& form) {
    const std::size_t length = form.keyLength > 0 ? static_cast<std::size_t>(form.keyLength) : 0;
    std::uint64_t hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(form.keyBytes), length));
    const auto size =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(form.canonicalWidth)) << 32) |
        static_cast<std::uint32_t>(form.canonicalHeight);
    hash ^= std::hash<std::uint64_t>{}(size) + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
    // Spread into the high bits, which pick the cell.
    return hash * 0x9E3779B97F4A7C15ull;
}

std::size_t FileIndex::findGroup(const IndexEntry& probe, std::uint64_t hash) const {
    const std::size_t mask = groups_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash >> 32) & mask;; i = (i + 1) & mask) {
        const Group& group = groups_[i];
        if (group.newest == NONE) return i;
        if (group.hash == hash &&
            compareLayouts(EntryStore::form(slots_[group.newest].entry), probe.form) == 0) {
            return i;
        }
    }
}

void FileIndex::growGroups() {
    std::vector<Group> old = std::move(groups_);
    groups_.assign(old.empty() ? 16 : 2 * old.size(), Group{0, NONE});
    const std::size_t mask = groups_.size() - 1;
    for (const Group& group : old) {
        if (group.newest == NONE) continue;
        std::size_t i = static_cast<std::size_t>(group.hash >> 32) & mask;
        while (groups_[i].newest != NONE) i = (i + 1) & mask;
        groups_[i] = group;
    }
}

void FileIndex::visitEqual(const IndexEntry& probe, const Visit& visit) const {
    if (groups_.empty()) return;
    for (std::size_t i = groups_[findGroup(probe, layoutHash(probe.form))].newest; i != NONE;
         i = slots_[i].older) {
        if (visit(store_.entry(slots_[i].entry))) return;
    }
}

void FileIndex::insertEntry(const IndexEntry& entry) {
    const std::size_t slot = slots_.size();
    slots_.push_back({store_.add(entry, nullptr), NONE});
    if (2 * (groupCount_ + 1) > groups_.size()) growGroups();
    const std::uint64_t hash = layoutHash(entry.form);
    Group& group = groups_[findGroup(entry, hash)];
    if (group.newest == NONE) {
        group = {hash, slot};
        ++groupCount_;
    } else {
        slots_[slot].older = group.newest;
        group.newest = slot;
    }
}

}  // namespace krovane
