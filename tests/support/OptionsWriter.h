#pragma once
#include "support/IffWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vftest {

// Writes an option screens file from a description of its screens and shots.
// Groups are written as FORMs, or as chunks of the group's tag when
// `groupsAsChunks` is set (the reader takes both alike). Absent parts are left
// out of the file.
struct OptionsSpec {
    using Pair = std::array<uint8_t, 2>;

    struct Sprite {
        uint8_t id = 0;
        uint8_t shapeEntry = 0;
        std::optional<std::string> label;             // written with a NUL
        std::optional<std::array<uint16_t, 4>> rect;  // x1, y1, x2, y2
        std::optional<Pair> tune;
        std::vector<uint8_t> sequence;                // SEQU body as given; empty: none
        std::optional<std::vector<uint8_t>> info;
        bool click = false;
        std::optional<std::array<uint16_t, 8>> quad;  // f0..f7 in file order
    };
    struct Background {
        std::optional<Pair> palette;
        std::vector<Pair> shapes;
    };
    struct Foreground {
        std::optional<Pair> palette;
        std::vector<Sprite> sprites;
    };
    struct Screen {
        uint8_t id = 0;
        uint8_t second = 0;
        std::optional<Pair> colours;
        std::optional<Pair> tune;
        std::optional<Background> background;
        std::optional<Foreground> foreground;
        std::vector<Pair> extras;  // (id, shapes entry)
    };
    struct Layer {
        uint8_t kind = 1;  // 1 SHAP, 2 MOBL
        std::array<uint8_t, 6> bytes{};
    };
    struct Shot {
        uint8_t id = 0;
        uint8_t second = 0;
        std::vector<Layer> layers;
        std::vector<Pair> palettes;
    };

    std::vector<Screen> screens;
    std::vector<Shot> shots;
    bool groupsAsChunks = false;
};

class OptionsWriter {
public:
    static std::vector<uint8_t> write(const OptionsSpec& spec);
    // Every record kind once: screen 15 with tune, colours, two background
    // layers, a foreground of sprite 3 (every field) and sprite 4 (none), and
    // two extras; a bare screen 128; shot 12 with a still and an animated
    // layer and two palettes.
    static OptionsSpec sample();

    static IffWriter screen(const OptionsSpec::Screen& screen, bool groupsAsChunks = false);
    static IffWriter sprite(const OptionsSpec::Sprite& sprite);
    static IffWriter shot(const OptionsSpec::Shot& shot, bool groupsAsChunks = false);
    // A group of that tag holding `body`: a FORM, or a chunk of the tag.
    static void group(IffWriter& out, const std::string& tag, const IffWriter& body, bool asChunk);
};

} // namespace vftest
