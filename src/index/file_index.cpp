/*
 * Finds the earlier levels whose canonical layout equals a given one. A layout's hash leads by
 * probing to a table cell, whose newest slot starts a chain of older slots, and the store unpacks
 * each slot's record for the visitor. Insertion takes the same path, once the table has room, and
 * puts the new slot at the head of the chain. Cells name slots by number, so the table can be
 * rebuilt without touching slots or records.
 */
#include "index/file_index.h"

#include <cstring>
#include <stdexcept>

#include "support/hashing.h"
#include "support/memory.h"

namespace krovane::index {

// Eight key bytes at a time, multiplied and folded; the size goes in first.
std::uint32_t FileIndex::layoutHash(const EntryForm& form) {
    constexpr std::uint64_t MIX = support::GOLDEN_GAMMA;
    const std::size_t length = form.keyLength > 0 ? static_cast<std::size_t>(form.keyLength) : 0;
    std::uint64_t hash =
        ((static_cast<std::uint64_t>(static_cast<std::uint32_t>(form.canonicalWidth)) << 32) |
         static_cast<std::uint32_t>(form.canonicalHeight)) ^
        (length * 0xC2B2AE3D27D4EB4Full);
    const auto fold = [&hash](std::uint64_t word) {
        hash = (hash ^ word) * MIX;
        hash ^= hash >> 29;
    };
    std::size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, form.keyBytes + at, sizeof word);
        fold(word);
    }
    // The last one to seven bytes are padded with zeros: a key of 13 bytes folds bytes 0-7, then
    // 8-12.
    if (at < length) {
        std::uint64_t word = 0;
        std::memcpy(&word, form.keyBytes + at, length - at);
        fold(word);
    }
    // Spread into the high bits, which are kept: they pick the cell.
    hash ^= hash >> 32;
    return static_cast<std::uint32_t>((hash * MIX) >> 32);
}

std::size_t FileIndex::findGroup(const IndexEntry& probe, std::uint32_t hash) const {
    // The table must not be empty, or the mask would wrap to all ones. At most half the cells are
    // filled, so the probe ends at an empty one at the latest.
    const std::size_t mask = groups_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Group& group = groups_[i];
        if (group.newest == NONE) return i;
        if (group.hash == hash &&
            compareLayouts(EntryStore::form(slot(group.newest).entry), probe.form) == 0) {
            return i;
        }
    }
}

void FileIndex::growGroups() {
    const auto old = std::move(groups_);
    groups_.assign(old.empty() ? 16 : 2 * old.size(), Group{0, NONE});
    const std::size_t mask = groups_.size() - 1;
    // Each cell holds a different layout, so the stored hash alone places it again, with no key
    // compared.
    for (const Group& group : old) {
        if (group.newest == NONE) continue;
        std::size_t i = group.hash & mask;
        while (groups_[i].newest != NONE) i = (i + 1) & mask;
        groups_[i] = group;
    }
}

void FileIndex::visitEqual(const IndexEntry& probe, const Visit& visit) const {
    if (groups_.empty()) return;
    // A layout not held ends at an empty cell, whose NONE stops the loop before any visit.
    for (SlotNumber i = groups_[findGroup(probe, layoutHash(probe.form))].newest; i != NONE;
         i = slot(i).older) {
        if (visit(store_.entry(slot(i).entry))) return;
    }
}

void FileIndex::expect(const IndexEntry& entry) const {
    if (groups_.empty()) return;
    const std::size_t mask = groups_.size() - 1;
    __builtin_prefetch(&groups_[layoutHash(entry.form) & mask]);
}

void FileIndex::insertEntry(const IndexEntry& entry) {
    makeRoomForGroup();
    const std::uint32_t hash = layoutHash(entry.form);
    addToGroup(entry, findGroup(entry, hash), hash);
}

void FileIndex::visitThenInsert(const IndexEntry& entry, const Visit& visit) {
    // Growing moves cells, so it must come before the search: `at` has to stay valid until
    // addToGroup.
    makeRoomForGroup();
    const std::uint32_t hash = layoutHash(entry.form);
    const std::size_t at = findGroup(entry, hash);
    for (SlotNumber i = groups_[at].newest; i != NONE; i = slot(i).older) {
        // Leaves only the loop, as the entry is stored even when the visitor stops early.
        if (visit(store_.entry(slot(i).entry))) break;
    }
    addToGroup(entry, at, hash);
}

void FileIndex::makeRoomForGroup() {
    // With 16 cells the eighth group still fits, and the ninth doubles the table first.
    if (2 * (groupCount_ + 1) > groups_.size()) growGroups();
}

void FileIndex::addToGroup(const IndexEntry& entry, std::size_t at, std::uint32_t hash) {
    if (slotCount_ == NONE) throw std::length_error("a file of more levels than an index numbers");
    const auto added = static_cast<SlotNumber>(slotCount_++);
    // Slot 4096 has its low twelve bits clear and so opens the second chunk.
    if ((added & SLOT_MASK) == 0) {
        slotChunks_.push_back(support::makeUniqueForOverwrite<Slot[]>(SLOT_MASK + 1));
    }
    slot(added) = {store_.add(entry, nullptr), NONE};
    Group& group = groups_[at];
    if (group.newest == NONE) {
        group = {hash, added};
        ++groupCount_;
    } else {
        // Link to the old head before replacing it, or the older entries would be lost.
        slot(added).older = group.newest;
        group.newest = added;
    }
}

}  // namespace krovane::index
