#pragma once
#include "data/PakArchive.h"
#include "formats/HXGameFlow.h"
#include "formats/HXOption.h"
#include "support/GameFlowWriter.h"
#include "support/OptionsWriter.h"

#include <cstdint>
#include <map>
#include <vector>

struct GameFlowScene;
struct OptionScreen;

namespace vftest {

// A filled rectangle of one colour whose top-left pixel lands at (x, y) of
// the frame.
struct Box {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    uint8_t colour = 0;
};

// Shape data of one box.
std::vector<uint8_t> boxShape(const Box& box);
// A PAK of shapes, one box each: the nested archives the option shapes hold.
std::vector<uint8_t> boxShapes(const std::vector<Box>& boxes);
// A shape list of boxes (the reader puts a blank shape before them).
std::vector<uint8_t> boxShapeList(const std::vector<Box>& boxes);

// What a scene is built from, written by our writers and read by the game's
// readers: the option shapes and palettes archives (entries not given are a
// one-pixel transparent shape), the option screens file and the gameflow file.
class SceneSource {
public:
    SceneSource(const std::map<size_t, std::vector<uint8_t>>& shapeEntries, size_t shapeCount,
                const std::map<size_t, std::vector<uint8_t>>& paletteEntries, size_t paletteCount,
                const OptionsSpec& options, const GameFlowSpec& gameflow);
    SceneSource(const SceneSource&) = delete;
    SceneSource& operator=(const SceneSource&) = delete;

    OptionScreen* screen(uint8_t id);
    // The scene of that id in the gameflow file's mission of that id.
    GameFlowScene* scene(uint8_t mission, uint8_t id);

    std::vector<uint8_t> shapeBytes;
    std::vector<uint8_t> paletteBytes;
    std::vector<uint8_t> optionBytes;
    std::vector<uint8_t> gameflowBytes;
    PakArchive shapes;
    PakArchive palettes;
    HXOption options;
    HXGameFlow gameflow;
};

} // namespace vftest
