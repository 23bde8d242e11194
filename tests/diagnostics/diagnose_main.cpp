// A test-only program to run the diagnostics by hand until the review mode
// of krovane-inspect calls them: every level of each file named, with its
// lines and title, then its warnings. `--titles` skips the level checks.
#include <cstdio>
#include <string>

#include "diagnostics/file_check.h"

namespace {

using namespace krovane::diagnostics;

// None leaves the switch by break, so it shares the final return with a value that matches no
// enumerator.
const char* sourceName(TitleSource source) {
    switch (source) {
        case TitleSource::Key:
            return "key";
        case TitleSource::Line:
            return "line";
        case TitleSource::None:
            break;
    }
    return "none";
}

class PrintingSink final : public Sink {
  public:
    void level(const LevelReport& level) override {
        // The name goes out as length and pointer, so it needs no terminating NUL; the int cast is
        // what "%.*s" requires.
        std::printf("%.*s level %lld (lines %lld-%lld)", static_cast<int>(level.file.size()),
                    level.file.data(), static_cast<long long>(level.level),
                    static_cast<long long>(level.firstLine),
                    static_cast<long long>(level.lastLine));
        if (level.titleSource != TitleSource::None) {
            std::printf(" title [%s] \"%.*s\"", sourceName(level.titleSource),
                        static_cast<int>(level.title.size()), level.title.data());
        }
        std::printf("\n");
    }
    void warning(const Warning& w) override {
        const std::string_view kind = kindName(w.kind);
        // Level 0 marks a warning about the file as a whole, such as one without levels, hence the
        // "file: " prefix.
        std::printf("  %s%.*s lines %lld-%lld: %s\n", w.level == 0 ? "file: " : "",
                    static_cast<int>(kind.size()), kind.data(), static_cast<long long>(w.firstLine),
                    static_cast<long long>(w.lastLine), w.message.c_str());
        ++warnings;
    }
    // Runs on over all files, since main passes the same sink to each run; it also decides the
    // exit status.
    long long warnings = 0;
};

}  // namespace

int main(int argc, char** argv) {
    CheckOptions options;
    FileCheck check;
    PrintingSink sink;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--titles") {
            // Holds only for files named after it: with "a.hsb --titles b.hsb", a.hsb still gets
            // its level checks.
            options.checkLevels = false;
            continue;
        }
        if (!check.run(arg, arg, sink, options)) {
            std::fprintf(stderr, "cannot open %s\n", arg.c_str());
            // The loop goes on, so one unopened file does not stop the others from being checked.
            status = 2;
        }
    }
    std::printf("%lld warnings\n", sink.warnings);
    // An unopened file outranks warnings: 2 even if warnings were printed, else 1 for any warning,
    // else 0.
    return status != 0 ? status : sink.warnings > 0 ? 1 : 0;
}
