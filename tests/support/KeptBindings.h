#pragma once
#include "support/TempDir.h"

#include <string>

namespace vftest {

// The process's input map outlives every test: this keeps the bindings it
// held when made and puts them back when it goes, so that what a test binds
// (or clears) does not reach the next test in the same program.
class KeptBindings {
public:
    KeptBindings();
    ~KeptBindings();
    KeptBindings(const KeptBindings&) = delete;
    KeptBindings& operator=(const KeptBindings&) = delete;

private:
    TempDir dir_;
    std::string file_;
};

} // namespace vftest
