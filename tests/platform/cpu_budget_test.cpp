#include "platform/cpu_budget.h"

#include <gtest/gtest.h>

namespace krovane::platform {
namespace {

// A cgroup's cpu.max line: a quota and a period in microseconds, or "max".
TEST(CpuBudget, QuotaLinesGiveWholeProcessors) {
    struct Case {
        const char* line;
        std::optional<unsigned> cpus;
    };
    const Case cases[] = {
        {"200000 100000", 2u},        {"150000 100000", 2u},
        {"50000 100000", 1u},         {"100000 100000", 1u},
        {"max 100000", std::nullopt}, {"", std::nullopt},
        {"200000", std::nullopt},     {"0 100000", std::nullopt},
        {"100000 0", std::nullopt},   {"99999999999999999999999 1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(quotaCpus(c.line), c.cpus) << c.line;
}

TEST(CpuBudget, AtLeastOneProcessor) {
    EXPECT_GE(usableCpus(), 1u);
}

}  // namespace
}  // namespace krovane::platform
