#include "index/entry_store.h"

#include <algorithm>
#include <cstring>

namespace krovane::index {

namespace {

// A record: the key's length (doubled, plus one when key bytes follow), the
// canonical width, height, player cell and variant, the key bytes, then the
// level number, first line, lines after the first, and the name's number
// (0 for none). Numbers are little-endian base-128, signed ones zigzagged,
// so that most take one or two bytes.
constexpr std::size_t MOST_NUMBER_BYTES = 10;
constexpr std::size_t MOST_FIXED_BYTES = 9 * MOST_NUMBER_BYTES;

std::uint8_t* putNumber(std::uint8_t* out, std::uint64_t v) {
    while (v >= 0x80) {
        *out++ = static_cast<std::uint8_t>(v | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<std::uint8_t>(v);
    return out;
}

std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ (v < 0 ? ~std::uint64_t{0} : 0);
}

std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>((v >> 1) ^ (~(v & 1) + 1));
}

std::uint64_t takeNumber(const std::uint8_t*& in) {
    std::uint64_t v = *in++;
    if (v < 0x80) return v;
    v &= 0x7F;
    for (unsigned shift = 7;; shift += 7) {
        const std::uint64_t b = *in++;
        v |= (b & 0x7F) << shift;
        if (b < 0x80) return v;
    }
}

std::int32_t takeInt32(const std::uint8_t*& in) {
    return static_cast<std::int32_t>(unzigzag(takeNumber(in)));
}

// Reads the form and leaves `in` past the key bytes.
EntryForm takeForm(const std::uint8_t*& in) {
    EntryForm form;
    const std::uint64_t head = takeNumber(in);
    form.keyLength = static_cast<std::int32_t>(unzigzag(head >> 1));
    form.canonicalWidth = takeInt32(in);
    form.canonicalHeight = takeInt32(in);
    form.canonicalPlayerCell = takeInt32(in);
    form.variantCode = takeInt32(in);
    if ((head & 1) != 0) {
        form.keyBytes = in;
        in += form.keyLength;
    }
    return form;
}

}  // namespace

EntryForm borrowForm(const canonical::CanonicalForm& form) {
    return {form, form.keyBytes.get()};
}

StoredEntry EntryStore::add(const IndexEntry& entry, const std::string* name) {
    const EntryForm& form = entry.form;
    const bool hasKey = form.keyBytes != nullptr && form.keyLength > 0;
    const std::size_t keyBytes = hasKey ? static_cast<std::size_t>(form.keyLength) : 0;
    const std::size_t most = MOST_FIXED_BYTES + keyBytes;
    if (blocks_.empty() || blocks_.back().room < most) {
        // A record never straddles blocks; one larger than a block gets a
        // block of its own size. A store that has grown large takes large
        // blocks, on huge pages where the system has them.
        const std::size_t blockBytes = blockBytesSoFar_ >= platform::LARGE_BUFFER_BYTES
                                           ? platform::LARGE_BUFFER_BYTES
                                           : BLOCK_BYTES;
        const std::size_t size = std::max(blockBytes, most);
        std::unique_ptr<std::uint8_t[], BlockRelease> bytes(
            platform::LargeBufferAllocator<std::uint8_t>().allocate(size), BlockRelease{size});
        blocks_.push_back({std::move(bytes), 0, size});
        blockBytesSoFar_ += size;
    }
    Block& block = blocks_.back();
    std::uint8_t* const start = block.bytes.get() + block.used;
    std::uint8_t* out = start;
    out = putNumber(out, zigzag(form.keyLength) << 1 | (hasKey ? 1 : 0));
    for (const std::int32_t field :
         {form.canonicalWidth, form.canonicalHeight, form.canonicalPlayerCell, form.variantCode}) {
        out = putNumber(out, zigzag(field));
    }
    if (hasKey) {
        std::memcpy(out, form.keyBytes, keyBytes);
        out += keyBytes;
    }
    out = putNumber(out, zigzag(entry.levelNumber));
    out = putNumber(out, zigzag(entry.firstLine));
    out = putNumber(out, static_cast<std::uint64_t>(entry.lastLine) -
                             static_cast<std::uint64_t>(entry.firstLine));
    // The name is nearly always the one kept last, so the search from the
    // back ends at once.
    std::size_t nameNumber = 0;
    if (name != nullptr) {
        for (std::size_t i = names_.size(); i > 0; --i) {
            if (names_[i - 1].get() == name) {
                nameNumber = i;
                break;
            }
        }
    }
    out = putNumber(out, nameNumber);
    const auto used = static_cast<std::size_t>(out - start);
    block.used += used;
    block.room -= used;
    ++count_;
    return start;
}

EntryForm EntryStore::form(StoredEntry record) {
    return takeForm(record);
}

IndexEntry EntryStore::entry(StoredEntry record) const {
    IndexEntry entry;
    entry.form = takeForm(record);
    entry.levelNumber = unzigzag(takeNumber(record));
    entry.firstLine = unzigzag(takeNumber(record));
    entry.lastLine =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(entry.firstLine) + takeNumber(record));
    const std::uint64_t nameNumber = takeNumber(record);
    entry.collectionName = nameNumber == 0 ? nullptr : names_[nameNumber - 1].get();
    return entry;
}

StoredEntry EntryStore::next(StoredEntry record) {
    takeForm(record);
    for (int field = 0; field < 4; ++field) takeNumber(record);
    return record;
}

const std::string* EntryStore::keepName(const std::string& name) {
    names_.push_back(std::make_unique<const std::string>(name));
    return names_.back().get();
}

}  // namespace krovane::index
