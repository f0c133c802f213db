#include "support/XrTestRuntime.h"

#include <dlfcn.h>

#include <cstdlib>

namespace vftest {

XrTestRuntime::XrTestRuntime()
{
    setenv("XR_RUNTIME_JSON", VF_XR_RUNTIME_JSON, 1);
    library_ = dlopen(VF_XR_RUNTIME_LIBRARY, RTLD_NOW | RTLD_LOCAL);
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
    setenv("XR_RUNTIME_JSON", VF_BUILD_DIR "/xrruntime/no_such_runtime.json", 1);
}

std::string XrTestRuntime::manifestPath()
{
    return VF_XR_RUNTIME_JSON;
}

} // namespace vftest
