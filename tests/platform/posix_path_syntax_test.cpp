/*
 * Checks the two path splitters and the search pattern where '/' alone separates parts, so a
 * backslash or colon stays inside a name.
 */
#include <gtest/gtest.h>

#include "platform/path_syntax.h"

namespace krovane::platform {
namespace {

TEST(PathSyntax, PrefixPatternAndLibraryName) {
    struct Case {
        const char* path;
        std::size_t prefixLength;
        const char* libraryName;
    };
    // The prefix runs through the last slash, but the library name loses only its first part:
    // Collections/sub/a.hsb gives 16 and sub/a.hsb.
    for (Case c :
         {Case{"Collections/a.hsb", 12, "a.hsb"}, Case{"Collections/sub/a.hsb", 16, "sub/a.hsb"},
          Case{"a.hsb", 0, "a.hsb"}, Case{"/abs/a.hsb", 5, "/abs/a.hsb"},
          Case{"back\\slash:c", 0, "back\\slash:c"}, Case{"levels/", 7, ""}}) {
        EXPECT_EQ(directoryPrefixLength(c.path), c.prefixLength) << c.path;
        EXPECT_EQ(libraryName(c.path), c.libraryName) << c.path;
    }
    EXPECT_EQ(everyEntryPattern("Collections/sub"), "Collections/sub/*.*");
}

}  // namespace
}  // namespace krovane::platform
