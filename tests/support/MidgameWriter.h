#pragma once
#include "support/IffWriter.h"

#include <string>
#include <vector>

namespace vftest {

// One group of a midgame: its tag ("DATA" or "SPOK") and its texts, each
// written as a TEXT chunk of the text's bytes and a NUL.
struct MidgameGroup {
    std::string tag;
    std::vector<std::string> texts;
    bool asChunk = false;  // a plain chunk of the group's tag instead of a FORM
};

// FORM <key> holding the groups.
std::vector<uint8_t> midgameForm(const std::string& key, const std::vector<MidgameGroup>& groups);
// A midgame file: the FORMs given, back to back.
std::vector<uint8_t> midgameFile(const std::vector<std::vector<uint8_t>>& forms);

} // namespace vftest
