// A growable array of fixed-size records in one contiguous block, either
// kept sorted (binary search, insertion at the sorted place, a policy for
// equal records) or unsorted (append, linear search). Records are plain
// bytes: they are moved with memmove and never constructed or destroyed.
#pragma once

#include <cstdint>

namespace krovane::index {

inline constexpr std::uint32_t FLAG_MODE_MASK = 0x1F;
inline constexpr std::uint32_t FLAG_STOP_AT_FIRST = 0x01;
inline constexpr std::uint32_t FLAG_DUPLICATES_MASK = 0xE0;
inline constexpr std::uint32_t FLAG_NO_KEY_COPY = 0x800;
inline constexpr std::uint32_t FLAG_NO_ZERO_FILL = 0x1000;
inline constexpr std::uint32_t FLAG_UNSORTED = 0x8000;

inline constexpr std::uint32_t MODE_COMPARE = 0;
inline constexpr std::uint32_t MODE_INT32 = 1;
inline constexpr std::uint32_t MODE_UINT32 = 2;
inline constexpr std::uint32_t MODE_BYTE = 6;

// "No position": a hint of NO_POSITION asks for the middle as first probe.
inline constexpr std::uint32_t NO_POSITION = 0xFFFFFFFFu;

// Bookkeeping and the search and insertion logic, in terms of abstract
// storage operations.
class RecordArray {
  public:
    RecordArray(std::int32_t itemSize, std::uint32_t flags) : flags_(flags), itemSize_(itemSize) {}
    RecordArray(const RecordArray&) = delete;
    RecordArray& operator=(const RecordArray&) = delete;
    virtual ~RecordArray() = default;

    virtual void* itemAt(std::uint32_t position) const = 0;
    // Opens room for n records at position and returns the first, or null.
    virtual void* makeRoom(std::uint32_t position, std::uint32_t n) = 0;
    virtual void removeAt(std::uint32_t position) = 0;
    // Orders `key` against the record at `record`: negative, 0 or positive.
    virtual std::int32_t compareKey(const void* key, const void* record) const;
    virtual bool reserve(std::uint32_t n) = 0;
    virtual void shrinkToFit(std::uint32_t spare);
    virtual std::uint32_t truncate(std::uint32_t n);

    void setKey(std::int32_t offset, std::int32_t size, std::int32_t mode);
    // Returns the matching record (for a sorted array the leftmost equal one
    // unless FLAG_STOP_AT_FIRST) or null; `position` receives its position,
    // or where the key belongs.
    void* find(const void* key, std::uint32_t* position, std::uint32_t start, std::uint32_t end,
               std::uint32_t hint) const;
    // Inserts a record for `key` before any equal records; null when refused.
    void* insert(const void* key, std::uint32_t* position, bool uniqueOnly);

    std::uint32_t flags() const { return flags_; }
    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t count() const { return count_; }
    std::uint32_t maxCount() const { return maxCount_; }
    std::int32_t itemSize() const { return itemSize_; }
    std::int32_t keyOffset() const { return keyOffset_; }
    std::int32_t keySize() const { return keySize_; }

  protected:
    std::int32_t compareInMode(const void* key, const void* record) const;
    bool matchesInMode(const void* key, const void* record) const;

    std::uint32_t flags_;
    std::uint32_t capacity_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t maxCount_ = 0;
    std::int32_t itemSize_;
    std::int32_t keyOffset_ = -1;
    std::int32_t keySize_ = 0;
};

class SortedArray : public RecordArray {
  public:
    SortedArray(std::int32_t itemSize, std::uint32_t flags) : RecordArray(itemSize, flags) {}
    ~SortedArray() override;

    void* itemAt(std::uint32_t position) const override;
    void* makeRoom(std::uint32_t position, std::uint32_t n) override;
    void removeAt(std::uint32_t position) override;
    bool reserve(std::uint32_t n) override;
    void shrinkToFit(std::uint32_t spare) override;
    // Appends n records of `other` from `start`: -1 when the record sizes
    // differ, 1 when start is past its end, 0 otherwise.
    virtual int appendRange(const SortedArray& other, std::uint32_t start, std::uint32_t n);

    const unsigned char* records() const { return records_; }

    std::uint16_t growMin = 10;
    std::uint16_t growNumerator = 1;
    std::uint16_t growDenominator = 10;
    std::uint16_t growMax = 100;

  private:
    bool resizeStorage(std::uint64_t records);

    unsigned char* records_ = nullptr;
};

}  // namespace krovane::index
