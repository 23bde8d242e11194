// How many processors this process may keep busy: the processors its
// affinity mask allows and, on Linux, the CPU quota of its control group
// (a container limited to two CPUs on a larger machine gets two), never
// fewer than one. The machine's processor count says neither.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace krovane::platform {

unsigned usableCpus();

// The processors a cgroup v2 `cpu.max` line grants ("200000 100000" is two;
// "150000 100000" rounds up to two, since a share of a third processor is
// still time on it), or nothing for "max" or a line that does not parse.
inline std::optional<unsigned> quotaCpus(std::string_view cpuMax) {
    const auto number = [](std::string_view& text) -> std::optional<std::uint64_t> {
        std::uint64_t value = 0;
        std::size_t digits = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            if (value > (UINT64_MAX - 9) / 10) return std::nullopt;
            value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        text.remove_prefix(digits);
        return value;
    };
    const std::optional<std::uint64_t> quota = number(cpuMax);
    if (!quota || cpuMax.empty() || cpuMax.front() != ' ') return std::nullopt;
    cpuMax.remove_prefix(1);
    const std::optional<std::uint64_t> period = number(cpuMax);
    if (!period || *period == 0 || *quota == 0) return std::nullopt;
    const std::uint64_t cpus = (*quota + *period - 1) / *period;
    return static_cast<unsigned>(cpus > 4096 ? 4096 : cpus);
}

}  // namespace krovane::platform
