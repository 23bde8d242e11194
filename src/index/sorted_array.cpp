/*
 * Searches, inserts into and removes from an array of fixed-size byte records held in one block
 * that grows by realloc. RecordArray decides where a record belongs and reaches storage through
 * itemAt and makeRoom, which SortedArray implements. An insert runs find for the leftmost place,
 * has makeRoom shift the tail, then copies the key bytes into the gap. Both classes share count_,
 * capacity_ and flags_, and setKey must have described the key field before a search that compares
 * fields. Growth may move the block, so a record pointer holds only until the next change.
 */
#include "index/sorted_array.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/memory_advice.h"

namespace krovane::index {

namespace {

// Copied bytewise because a key field may sit at any offset, where a direct 32-bit read could be
// misaligned.
std::uint32_t loadU32(const void* p) {
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T>
std::int32_t threeWay(T a, T b) {
    return (a > b) - (a < b);
}

}  // namespace

std::int32_t RecordArray::compareKey(const void*, const void*) const {
    return 0;
}

void RecordArray::shrinkToFit(std::uint32_t) {}

// Drops the last n records rather than cutting down to n: 5 records and n = 2 leave 3, and n = 9
// leaves none. The storage is kept.
std::uint32_t RecordArray::truncate(std::uint32_t n) {
    count_ -= std::min(n, count_);
    return count_;
}

void RecordArray::setKey(std::int32_t offset, std::int32_t size, std::int32_t mode) {
    // A mode outside 1 to 31, such as -1, leaves the mode bits alone and sets only the field.
    if (mode >= 1 && mode <= 31) {
        flags_ = (flags_ & ~FLAG_MODE_MASK) | static_cast<std::uint32_t>(mode);
        if (mode == 1 || mode == 2) size = 4;
    }
    if (offset < 0 || offset >= itemSize_) {
        keyOffset_ = -1;
        keySize_ = 0;
    } else {
        keyOffset_ = offset;
        // Keeps the field inside the record: in a 16-byte record, offset 12 and size 8 give a key
        // size of 4.
        keySize_ = std::clamp(size, 0, itemSize_ - offset);
    }
}

std::int32_t RecordArray::compareInMode(const void* key, const void* record) const {
    const std::uint32_t mode = flags_ & FLAG_MODE_MASK;
    // Tested before the field offset, since compareKey works without a key field.
    if (mode == MODE_COMPARE) return compareKey(key, record);
    if (keyOffset_ < 0) return 0;
    const auto* field = static_cast<const unsigned char*>(record) + keyOffset_;
    switch (mode) {
        // Compared, not subtracted, so that far-apart values cannot wrap.
        case MODE_INT32:
            return threeWay(static_cast<std::int32_t>(loadU32(key)),
                            static_cast<std::int32_t>(loadU32(field)));
        case MODE_UINT32:
            return threeWay(loadU32(key), loadU32(field));
        case MODE_BYTE:
            return *static_cast<const unsigned char*>(key) - *field;
        default:
            return std::memcmp(key, field, static_cast<std::size_t>(keySize_));
    }
}

bool RecordArray::matchesInMode(const void* key, const void* record) const {
    const std::uint32_t mode = flags_ & FLAG_MODE_MASK;
    if (mode == MODE_COMPARE) return compareKey(key, record) == 0;
    const auto* field = static_cast<const unsigned char*>(record) + keyOffset_;
    // Equality depends only on the bits, so signed and unsigned fields share one test.
    if (mode == MODE_INT32 || mode == MODE_UINT32) return loadU32(key) == loadU32(field);
    return std::memcmp(key, field, static_cast<std::size_t>(keySize_)) == 0;
}

void* RecordArray::find(const void* key, std::uint32_t* position, std::uint32_t start,
                        std::uint32_t end, std::uint32_t hint) const {
    // An end at or before start means up to the last record; insert passes 0 and 0 to search the
    // whole array.
    if (end <= start || end > count_) end = count_;
    if (position != nullptr) *position = end;
    if (key == nullptr || start >= count_) return nullptr;

    if ((flags_ & FLAG_UNSORTED) != 0) {
        if (keyOffset_ < 0 || keySize_ <= 0) return nullptr;
        for (std::uint32_t i = start; i < end; ++i) {
            void* record = itemAt(i);
            if (matchesInMode(key, record)) {
                if (position != nullptr) *position = i;
                return record;
            }
        }
        return nullptr;
    }

    // Signed and 64 bits wide, so that hi can drop to -1 when the key belongs before the first
    // record.
    std::int64_t lo = start;
    std::int64_t hi = static_cast<std::int64_t>(end) - 1;
    std::int64_t probe = (hint >= start && hint < end) ? hint : (lo + hi) / 2;
    void* result = nullptr;
    while (lo <= hi) {
        void* record = itemAt(static_cast<std::uint32_t>(probe));
        std::int32_t order = compareInMode(key, record);
        if (order > 0) {
            lo = probe + 1;
        } else if (order < 0) {
            hi = probe - 1;
        } else {
            result = record;
            // A match is remembered and the search goes on to its left. For key 20 in 10, 20, 20,
            // 30 the probes are 1 (equal) and 0 (smaller), which leaves lo at 1, the leftmost
            // match.
            hi = probe - 1;
            // Puts lo above hi, which ends the loop with lo on this match.
            if ((flags_ & FLAG_STOP_AT_FIRST) != 0) lo = probe;
        }
        probe = (lo + hi) / 2;
    }
    if (position != nullptr) *position = static_cast<std::uint32_t>(lo);
    return result;
}

void* RecordArray::insert(const void* key, std::uint32_t* position, bool uniqueOnly) {
    std::uint32_t at = count_;
    void* record = nullptr;
    if (key == nullptr || (flags_ & FLAG_UNSORTED) != 0) {
        record = makeRoom(at, 1);
    } else if (find(key, &at, 0, 0, NO_POSITION) == nullptr) {
        record = makeRoom(at, 1);
    } else if (!uniqueOnly) {
        // Policies 2 to 4 admit a duplicate at the leftmost equal place; others refuse it with
        // null. Flags of 128 give 128 >> 5 = 4, so the new record goes before its equals.
        const std::uint32_t policy = (flags_ & FLAG_DUPLICATES_MASK) >> 5;
        if (policy >= 2 && policy <= 4) record = makeRoom(at, 1);
    }
    if (position != nullptr) *position = at;
    if (key == nullptr || record == nullptr || (flags_ & FLAG_NO_KEY_COPY) != 0) return record;
    // Without a key field there is nothing to copy into; the flag makes later inserts return at
    // the test above, and the caller fills the record.
    if (keyOffset_ < 0) {
        flags_ |= FLAG_NO_KEY_COPY;
        return record;
    }
    std::memcpy(static_cast<unsigned char*>(record) + keyOffset_, key,
                static_cast<std::size_t>(keySize_));
    return record;
}

SortedArray::~SortedArray() {
    std::free(records_);
}

bool SortedArray::resizeStorage(std::uint64_t records) {
    // Cannot wrap for a record count that passes the 32-bit test below, as the item size is a
    // 32-bit value too.
    const std::uint64_t bytes = records * static_cast<std::uint64_t>(itemSize_);
    if (records > std::numeric_limits<std::uint32_t>::max() ||
        bytes > std::numeric_limits<std::size_t>::max()) {
        return false;
    }
    if (bytes == 0) {
        std::free(records_);
        records_ = nullptr;
        capacity_ = 0;
        return true;
    }
    // On failure realloc leaves the old block valid, so records_ and capacity_ change only after
    // success.
    void* grown = std::realloc(records_, static_cast<std::size_t>(bytes));
    if (grown == nullptr) return false;
    records_ = static_cast<unsigned char*>(grown);
    capacity_ = static_cast<std::uint32_t>(records);
    if (bytes >= platform::LARGE_BUFFER_BYTES) {
        platform::adviseHugePages(records_, static_cast<std::size_t>(bytes));
    }
    return true;
}

void* SortedArray::itemAt(std::uint32_t position) const {
    if (records_ == nullptr || position >= count_) return nullptr;
    return records_ + static_cast<std::size_t>(position) * static_cast<std::size_t>(itemSize_);
}

void* SortedArray::makeRoom(std::uint32_t position, std::uint32_t n) {
    position = std::min(position, count_);
    if (n == 0) return nullptr;
    if (maxCount_ != 0 && static_cast<std::uint64_t>(position) + n - 1 >= maxCount_) return nullptr;
    // Grows already when the new records would exactly fill the block.
    if (static_cast<std::uint64_t>(count_) + n >= capacity_) {
        std::uint64_t step = 0;
        if (growNumerator != 0 && growDenominator != 0) {
            // With the default settings 500 records grow by 50, while 20 would grow by 2 and are
            // raised to 10, and 2000 would grow by 200 and are held to 100.
            step = static_cast<std::uint64_t>(count_) * growNumerator / growDenominator;
        }
        if (growMax != 0 && step > growMax) step = growMax;
        if (step < growMin) step = growMin;
        if (step == 0) return nullptr;
        if (step < n) step = n;
        // A growth past the 32-bit positions is refused rather than wrapped.
        if (!resizeStorage(static_cast<std::uint64_t>(count_) + step)) return nullptr;
    }
    const std::size_t size = static_cast<std::size_t>(itemSize_);
    unsigned char* at = records_ + position * size;
    std::memmove(at + n * size, at, (count_ - position) * size);
    count_ += n;
    if ((flags_ & FLAG_NO_ZERO_FILL) == 0) std::memset(at, 0, size);
    return at;
}

void SortedArray::removeAt(std::uint32_t position) {
    if (records_ == nullptr || position >= count_) return;
    const std::size_t size = static_cast<std::size_t>(itemSize_);
    --count_;
    // The count is already reduced, so it gives the records behind the gap: removing position 1 of
    // 5 moves 3.
    std::memmove(records_ + position * size, records_ + (position + 1) * size,
                 (count_ - position) * size);
}

bool SortedArray::reserve(std::uint32_t n) {
    if (maxCount_ != 0 && maxCount_ <= n) return false;
    if (n <= capacity_) return true;
    return resizeStorage(n);
}

void SortedArray::shrinkToFit(std::uint32_t spare) {
    if (spare == 0) spare = 1;
    // Spare is at least 1 here, so a full block is not reallocated. A failed shrink just keeps the
    // larger block.
    if (capacity_ - count_ >= spare) resizeStorage(count_);
}

int SortedArray::appendRange(const SortedArray& other, std::uint32_t start, std::uint32_t n) {
    if (other.itemSize_ != itemSize_) return -1;
    if (start >= other.count_) return 1;
    n = std::min(n, other.count_ - start);
    if (n == 0) return 0;
    if (static_cast<std::uint64_t>(count_) + n > std::numeric_limits<std::uint32_t>::max() ||
        !reserve(count_ + n)) {
        return -1;  // no room: nothing is appended
    }
    const std::size_t size = static_cast<std::size_t>(itemSize_);
    // Reads other.records_ only after reserve, so an array can append from itself even if its
    // block moved. No keys are compared: the caller answers for the order.
    std::memmove(records_ + count_ * size, other.records_ + start * size, n * size);
    count_ += n;
    return 0;
}

}  // namespace krovane::index
