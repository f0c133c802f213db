#include "support/XrTestRuntime.h"

#include "support/BuildPaths.h"

#include <dlfcn.h>

#include <cstdlib>

namespace vftest {

XrTestRuntime::XrTestRuntime()
{
    setenv("XR_RUNTIME_JSON", xrRuntimeJson().c_str(), 1);
    library_ = dlopen(xrRuntimeLibrary().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        error_ = dlerror();
        return;
    }
    using StateFunction = vfxrt::State* (*)();
    auto stateFunction = reinterpret_cast<StateFunction>(dlsym(library_, "vfxrtState"));
    if (stateFunction == nullptr) {
        error_ = "the runtime has no vfxrtState";
        return;
    }
    state_ = stateFunction();
    state_->reset();
}

// The library stays loaded: the loader may still hold it, and the state must
// outlive whatever the test tears down after this object.
XrTestRuntime::~XrTestRuntime() = default;

void XrTestRuntime::useNoRuntime()
{
    setenv("XR_RUNTIME_JSON", (buildDir() / "xrruntime/no_such_runtime.json").c_str(), 1);
}

std::string XrTestRuntime::manifestPath()
{
    return xrRuntimeJson().string();
}

} // namespace vftest
