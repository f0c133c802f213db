#pragma once
#include "data/IffChunk.h"
#include "formats/AnimationShot.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ByteStream;
class PakArchive;

// Reads a cut-scene file (FORM ANIM of FORM SHOT) into shots. Every archive
// and face a record names is resolved while reading, so the shots come out
// ready to draw; only the texts are looked up when they are drawn. Made
// empty, used for one file and dropped; the archives it opened belong to the
// records.
class TKAnimationArchive {
public:
    // Reads the file (a bare name from the asset folder) and appends one shot
    // per SHOT to `shots`, in file order. False when the file cannot be read.
    bool parseFile(const std::string& path, AnimationShotList& shots);
    // The same over bytes in memory.
    void parse(const uint8_t* data, size_t size, AnimationShotList& shots);

    // A new archive over the asset manager's entry of `path`, named by the
    // path; null when there is no such entry. Every call opens a new one.
    std::unique_ptr<PakArchive> loadPak(const std::string& path);

    // A record's shape set from entry `entry` of its shapes archive: the
    // entry read as a PAK of shapes, or as a shape list when that gives none.
    // Null without the archive or the entry.
    static OwnedShapeSet buildShapeSet(const PakArchive* archive, int32_t entry);

    // The archives opened so far, with their paths (not owned).
    const std::vector<std::pair<std::string, PakArchive*>>& openedArchives() const { return opened; }

private:
    void parseAnim(const IffChunk& chunk);
    void parseShot(const IffChunk& chunk);
    void parseTiming(const IffChunk& chunk);
    void parseSound(const IffChunk& chunk);
    void parseGroup(const char* recordTag, void (TKAnimationArchive::*record)(const IffChunk&),
                    const IffChunk& chunk);
    void parseBackground(const IffChunk& chunk);
    void parseForeground(const IffChunk& chunk);
    void parseSprite(const IffChunk& chunk);
    void parseCharacter(const IffChunk& chunk);
    void parseText(const IffChunk& chunk);

    std::unique_ptr<AnimationLayer> readLayer(const IffChunk& chunk);

    AnimationShotList* target = nullptr;
    std::vector<std::pair<std::string, PakArchive*>> opened;
    AnimationShot* shot = nullptr;  // the shot being read; null outside a SHOT
};
