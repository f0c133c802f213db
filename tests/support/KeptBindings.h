#pragma once
#include "support/TempDir.h"

#include <string>

class Keyboard;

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

// The mouse's buttons are the process's too: lets go of every one and reads
// the input once, so that a test's first press is a press.
void releaseMouseButtons(Keyboard& keyboard);
// Clears every binding of the process's input map and lets go of every
// mouse button: a test starts with nothing bound and nothing held.
void clearInput(Keyboard& keyboard);

} // namespace vftest
