#include <sched.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

#include "platform/cpu_budget.h"

namespace krovane::platform {

namespace {

unsigned affinityCpus() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// The control groups' files are Linux's; elsewhere (emscripten, say) the
// quota is unknown and these go unused.
#if defined(__linux__)
std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The least of the quotas that `quotaAt` reads for `path` and each of its
// ancestors: a limit set on any of them holds for everything below it.
template <typename QuotaAt>
std::optional<unsigned> leastAlong(std::string path, QuotaAt quotaAt) {
    std::optional<unsigned> least;
    for (;;) {
        const std::optional<unsigned> here = quotaAt(path);
        if (here && (!least || *here < *least)) least = here;
        if (path.empty() || path == "/") return least;
        path.erase(path.find_last_of('/'));
    }
}

std::optional<unsigned> lesser(std::optional<unsigned> a, std::optional<unsigned> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}
#endif

// The quota of the process's control groups: cgroup v2's cpu.max, and v1's
// CFS quota and period where the cpu controller is mounted on its own.
std::optional<unsigned> cgroupCpus() {
#if defined(__linux__)
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    std::optional<unsigned> least;
    while (std::getline(groups, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        const std::string path = line.substr(second + 1);
        if (controllers == ",,") {
            least = lesser(least, leastAlong(path, [](const std::string& at) {
                               return quotaCpus(firstLine("/sys/fs/cgroup" + at + "/cpu.max"));
                           }));
        } else if (controllers.find(",cpu,") != std::string::npos) {
            for (const char* mount : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
                least = lesser(least, leastAlong(path, [mount](const std::string& at) {
                                   const std::string dir = mount + at;
                                   return quotaCpus(firstLine(dir + "/cpu.cfs_quota_us") + " " +
                                                    firstLine(dir + "/cpu.cfs_period_us"));
                               }));
            }
        }
    }
    return least;
#else
    return std::nullopt;
#endif
}

}  // namespace

unsigned usableCpus() {
    const unsigned affinity = affinityCpus();
    const std::optional<unsigned> quota = cgroupCpus();
    return quota ? std::max(1u, std::min(affinity, *quota)) : affinity;
}

}  // namespace krovane::platform
