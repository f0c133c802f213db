/*
 * Builds scene inputs from box pictures and test specs, then reads them back through the game's
 * readers. The constructor writes each file's bytes into a member vector and parses the matching
 * reader from that vector. screen() and scene() look up the parsed results and return null when
 * nothing matches.
 */
#include "support/SceneSource.h"

#include "formats/GameFlowRecords.h"
#include "support/MainMenuWriter.h"
#include "support/PakWriter.h"
#include "support/RleWriter.h"
#include "support/ShapeListWriter.h"

namespace vftest {

std::vector<uint8_t> boxShape(const Box& box)
{
    // The offsets are negated so that the shape's origin sits (x, y) up and left of the picture,
    // which puts its top-left pixel at (x, y).
    return encodeRleShape(RleImage::filled(box.width, box.height, box.colour, -box.x, -box.y));
}

std::vector<uint8_t> boxShapes(const std::vector<Box>& boxes)
{
    PakWriter pak;
    for (const Box& box : boxes) pak.plain(boxShape(box));
    return pak.build();
}

std::vector<uint8_t> boxShapeList(const std::vector<Box>& boxes)
{
    ShapeListWriter list;
    for (const Box& box : boxes) list.shape(boxShape(box));
    return list.build();
}

// The byte vectors are declared before the readers, so the initializer list fills them first. The
// body then parses from their data pointers, which stay put for the object's life because copying
// is deleted.
SceneSource::SceneSource(const std::map<size_t, std::vector<uint8_t>>& shapeEntries, size_t shapeCount,
                         const std::map<size_t, std::vector<uint8_t>>& paletteEntries, size_t paletteCount,
                         const OptionsSpec& optionSpec, const GameFlowSpec& gameflowSpec)
    : shapeBytes(mainmenu::sparsePak(shapeCount, shapeEntries)),
      paletteBytes(mainmenu::sparsePak(paletteCount, paletteEntries)),
      optionBytes(OptionsWriter::write(optionSpec)),
      gameflowBytes(GameFlowWriter::write(gameflowSpec))
{
    shapes.parse("OPTSHPS.PAK", shapeBytes.data(), shapeBytes.size());
    palettes.parse("OPTPALS.PAK", paletteBytes.data(), paletteBytes.size());
    options.parse(optionBytes.data(), optionBytes.size());
    gameflow.parse(gameflowBytes.data(), gameflowBytes.size());
}

OptionScreen* SceneSource::screen(uint8_t id)
{
    // An id that the options file does not define gives null, not a new entry.
    const auto found = options.screens.find(id);
    return found == options.screens.end() ? nullptr : found->second;
}

GameFlowScene* SceneSource::scene(uint8_t mission, uint8_t id)
{
    const auto found = gameflow.missions.find(mission);
    // A mission that is missing, or that holds a null pointer, gives null.
    if (found == gameflow.missions.end() || !found->second) return nullptr;
    // The first scene with a matching id wins, and null entries in the list are skipped.
    for (GameFlowScene* scene : found->second->scenes)
        if (scene && scene->id == id) return scene;
    return nullptr;
}

} // namespace vftest
