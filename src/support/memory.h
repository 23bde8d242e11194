// Memory helpers.
//
// makeUniqueForOverwrite: an array whose elements are left uninitialised
// (default-initialised), for buffers that are written before they are read,
// so that nothing pays to zero them. It is std::make_unique_for_overwrite
// where the standard library has it; the libc++ of clang 14, which the web
// build's emscripten uses, does not.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace krovane::support {

template <typename T>
requires std::is_unbounded_array_v<T> std::unique_ptr<T> makeUniqueForOverwrite(std::size_t count) {
#if defined(__cpp_lib_smart_ptr_for_overwrite)
    return std::make_unique_for_overwrite<T>(count);
#else
    // What the standard function does: new[] without a value-initialiser,
    // owned by the unique_ptr at once.
    return std::unique_ptr<T>(new std::remove_extent_t<T>[count]);
#endif
}

// Asks for the cache lines of `object`, soon to be written, when another
// thread or long ago last touched it: the levels refilled by the readers
// are such objects, and each first touch would otherwise wait for memory.
// How many objects ahead of the one at hand such a loop asks for: enough
// to cover the wait for memory, few enough to stay in the cache.
inline constexpr std::size_t PREFETCH_AHEAD = 4;

template <typename T>
void prefetchForWriting(const T* object) {
    const auto* bytes = reinterpret_cast<const char*>(object);
    for (std::size_t line = 0; line < sizeof(T); line += 64) __builtin_prefetch(bytes + line, 1);
}

}  // namespace krovane::support
