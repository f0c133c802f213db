#pragma once
#include <string>

#include "support/RecordingEmitter.h"

namespace vftest {

// The state of the current GL context, read with glGet, in the form the
// recording emitter keeps it (the fields the renderer sets). Needs a current
// context.
EmitterState currentGlState();

// The fields in which two states differ, one "name: a vs b" per line; empty
// when they agree. Floats are compared with a small tolerance.
std::string stateDifferences(const EmitterState& a, const EmitterState& b);

} // namespace vftest
