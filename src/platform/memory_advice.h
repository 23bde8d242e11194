// Hints to the operating system about memory the program is about to fill.
// On Linux, large buffers ask for transparent huge pages: filling one then
// takes a page fault per 2 MB rather than per 4 KB, which is most of what a
// million-level index costs the kernel; and the C library's heaps grow in
// large steps. Elsewhere the hints do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace krovane::platform {

// Buffers at least this large are worth the hint.
inline constexpr std::size_t LARGE_BUFFER_BYTES = std::size_t{4} << 20;
// Where huge pages start: a large buffer starts there too, so that all of
// it can be backed by them.
inline constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;

// Asks that the whole pages of [data, data + bytes) be backed by huge pages
// where the system can. Changes no byte and cannot fail; memory not yet
// touched stays unbacked until it is.
void adviseHugePages(void* data, std::size_t bytes);

// Asks the C library to grow each thread's heap HEAP_STEP_BYTES at a time,
// for the whole process: a dozen workers filling levels at once otherwise
// each take the address space's lock for every few pages their heaps grow
// by, and wait on each other for it. Memory not touched stays unbacked.
// Called once, first thing in a program's main.
inline constexpr std::size_t HEAP_STEP_BYTES = std::size_t{4} << 20;
void growHeapsInLargeSteps();

// std::allocator for large arrays that are filled once: from
// LARGE_BUFFER_BYTES on, what it hands out starts on a huge page and is
// advised to take huge pages. Memory comes uninitialised, as from any
// allocator.
template <typename T>
struct LargeBufferAllocator {
    using value_type = T;

    LargeBufferAllocator() = default;
    template <typename U>
    LargeBufferAllocator(const LargeBufferAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n < LARGE_BUFFER_BYTES / sizeof(T)) return std::allocator<T>().allocate(n);
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        void* data = ::operator new (n * sizeof(T), std::align_val_t{HUGE_PAGE_BYTES});
        adviseHugePages(data, n * sizeof(T));
        return static_cast<T*>(data);
    }
    void deallocate(T* data, std::size_t n) noexcept {
        if (n < LARGE_BUFFER_BYTES / sizeof(T)) return std::allocator<T>().deallocate(data, n);
        // Unsized, as clang before 19 leaves sized deallocation out by default.
        ::operator delete (data, std::align_val_t{HUGE_PAGE_BYTES});
    }

    template <typename U>
    bool operator==(const LargeBufferAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace krovane::platform
