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

// The state a drawWorld call leaves, given the state after it: depth test
// (less, written) and back-face culling with counter-clockwise front faces
// on; texturing, blending, alpha test and polygon offset off; the decal
// texture mode; fog as the settings have it. Every other field is taken
// from `after` as it is.
EmitterState stateLeftByDrawWorld(EmitterState after, bool fog);

} // namespace vftest
