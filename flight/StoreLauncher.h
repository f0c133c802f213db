#pragma once
#include "flight/StoreLaunch.h"
#include "flight/TrajectoryProbe.h"

#include <functional>
#include <memory>

class TKSimulatedObject;

// Where the aircraft's releases turn into objects in flight. The code that
// simulates objects in flight installs its makers here; until it does, a
// release still uses up its store, restarts its timer and plays its sound,
// but nothing flies, and the trajectory predictor has nothing to fly.
class StoreLauncher {
public:
    // Makes the object for a launch, or null.
    using LaunchFn = std::function<TKSimulatedObject*(const StoreLaunch&)>;
    // Frees an object that launch made (the releasing plane owns it until then).
    using DisposeFn = std::function<void(TKSimulatedObject*)>;
    // Makes a probe for a prediction run, or null.
    using ProbeFn = std::function<std::unique_ptr<TrajectoryProbe>(const StoreLaunch&)>;

    // Replaces the installed makers; empty functions uninstall them.
    static void install(LaunchFn launch, DisposeFn dispose, ProbeFn probe);

    static TKSimulatedObject* launch(const StoreLaunch& launch);
    static void dispose(TKSimulatedObject* object);
    static std::unique_ptr<TrajectoryProbe> probe(const StoreLaunch& launch);
};
