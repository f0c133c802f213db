#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace vftest {

using Bytes = std::vector<uint8_t>;

// Writes the main menu's art: its own archive and the shared archives it
// takes its palette ranges, background layers and cloud from.
namespace mainmenu {

// MAINMENU.PAK: entry 0 a PAK of the button images as given (0-4 normal,
// 5-9 pressed), entry 1 a PAK whose entry 0 is the board, entry 2 `range`.
Bytes archive(const std::vector<Bytes>& buttons, const Bytes& board, const Bytes& range);

// A PAK of `count` entries: those given, and a one-pixel shape elsewhere.
Bytes sparsePak(size_t count, const std::map<size_t, Bytes>& entries);

// A PAK whose entry 0 is `shape`: the form of the layers and the cloud.
Bytes nestedShape(const Bytes& shape);

} // namespace mainmenu

} // namespace vftest
