#pragma once
#include <string>
#include <vector>

class AssetManager;

// The files the game cannot do without: its three data archives, the game
// palette and the two archives the menus are drawn from. After the data is
// mounted, says in a player's words which of them is missing or cannot be
// read, naming each file once, so that a black or empty window has a reason
// beside it.
class EssentialFiles {
public:
    // One line per file that is missing or unreadable, then one line on
    // what to do; empty when every file is there and readable.
    static std::vector<std::string> check(AssetManager& assets);
};
