// krovane the oracle way, for the order comparisons: one thread, every
// library level given its canonical form and inserted into the sorted index
// one by one, each checked file's own levels in a sorted index. The fast paths must report
// exactly what this reports.
#include <string>
#include <vector>

#include "check/oracle_filing.h"
#include "check/report_sink.h"
#include "check/run.h"

int main(int argc, char** argv) {
    krovane::check::StandardStreams streams;
    const krovane::testing::OracleFiling filing;
    // Every level formed and indexed, whatever the checked files hold.
    krovane::check::Run run(streams, 0, filing, {krovane::check::FormPlan::Choice::Every, {}});
    run.execute(std::vector<std::string>(argv + 1, argv + argc));
    return streams.finish();
}
