/*
 * Keeps one set of launch, dispose and probe makers in a function-local static and forwards each
 * call to the installed maker. When that maker is empty, the call gives null or does nothing.
 */
#include "flight/StoreLauncher.h"

#include <utility>

namespace {

struct Makers {
    StoreLauncher::LaunchFn launch;
    StoreLauncher::DisposeFn dispose;
    StoreLauncher::ProbeFn probe;
};

Makers& makers()
{
    // Built on first use, so install may run before or after any other call.
    static Makers installed;
    return installed;
}

} // namespace

void StoreLauncher::install(LaunchFn launch, DisposeFn dispose, ProbeFn probe)
{
    makers() = Makers{std::move(launch), std::move(dispose), std::move(probe)};
}

TKSimulatedObject* StoreLauncher::launch(const StoreLaunch& parameters)
{
    return makers().launch ? makers().launch(parameters) : nullptr;
}

void StoreLauncher::dispose(TKSimulatedObject* object)
{
    if (object && makers().dispose) makers().dispose(object);
}

std::unique_ptr<TrajectoryProbe> StoreLauncher::probe(const StoreLaunch& parameters)
{
    return makers().probe ? makers().probe(parameters) : nullptr;
}
