#pragma once

class HXArea;

namespace vftest {

// The area's height query written out as a plain scan that compares the
// distances of all the block's vertices one by one, the way the game has
// always answered it: the oracle the area's own faster answer is held
// against, and its benchmark's baseline.
float scannedGroundHeight(const HXArea& area, float x, float z);

} // namespace vftest
