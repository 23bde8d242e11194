#include <gtest/gtest.h>

#include "platform/path_syntax.h"

namespace krovane::platform {
namespace {

TEST(PathSyntax, PrefixPatternAndLibraryName) {
    // The last of '\', '/' and ':' ends the prefix; only '\' splits off the
    // library name, since the walker joins names below Collections with it.
    struct Case {
        const char* path;
        std::size_t prefixLength;
        const char* libraryName;
    };
    for (Case c : {Case{"Collections\\a.hsb", 12, "a.hsb"},
                   Case{"Collections\\sub\\a.hsb", 16, "sub\\a.hsb"}, Case{"a.hsb", 0, "a.hsb"},
                   Case{"c:x.hsb", 2, "c:x.hsb"}, Case{"c:\\d/x.hsb", 5, "d/x.hsb"},
                   Case{"d/e:f\\g", 6, "g"}, Case{"\\abs\\a.hsb", 5, "\\abs\\a.hsb"}}) {
        EXPECT_EQ(directoryPrefixLength(c.path), c.prefixLength) << c.path;
        EXPECT_EQ(libraryName(c.path), c.libraryName) << c.path;
    }
    EXPECT_EQ(everyEntryPattern("Collections\\sub"), "Collections\\sub\\*.*");
}

}  // namespace
}  // namespace krovane::platform
