// The version both programs print: krovane in its banner, krovane-inspect
// for --version. The number is the project's, from CMake.
#pragma once

namespace krovane::support {

inline constexpr const char* VERSION_LINE =
    "Version " KROVANE_VERSION " - hexagonal duplicate finder by the Krovane team.";

}  // namespace krovane::support
