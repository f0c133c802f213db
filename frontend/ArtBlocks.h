#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class PakArchive;
class RLEShape;
struct PakEntry;

// What a screen keeps of the archives it reads its art from. Archives are
// read, their shapes made, and then their entry records freed: only the
// decoded blocks the shapes point into stay, here, for the screen's life, so
// that opening a screen again and again leaves nothing behind.
class ArtBlocks {
public:
    // Frees the archive's entry records, keeping its decoded blocks.
    void keep(PakArchive& archive);
    // `shape` from entry 0 of the PAK held by `entry` (named `name` in the
    // archive's messages); a missing entry leaves the shape as it is.
    void initFirstShape(RLEShape& shape, const PakEntry* entry, const char* name);

private:
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
};
