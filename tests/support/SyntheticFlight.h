#pragma once
#include <filesystem>
#include <string>

class TKVantor;

namespace vftest {

// Writes the synthetic data set into `folder` (the game's "./assets") and
// points the asset manager at it as the game's start-up does: BIGTRE.TRE
// mounted, the objects, missions and intelligence folders and the two
// texture packs set. What the loading prints is kept off the test's output.
void mountSyntheticDataSet(const std::filesystem::path& folder);

// The flight's drawing at `width` x `height`: the paletted display and the
// scene renderer set up, and a stepped timer of thirty frames a second.
void setUpFlightDrawing(int width, int height);

// Flies the set's mission in `flight`: init, setMission and, when `start`,
// start. Returns what the flight printed on the way, for failure messages.
std::string startSyntheticFlight(TKVantor& flight, bool start = true);

} // namespace vftest
