#pragma once
#include "support/IffWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vftest {

// Writes a gameflow file from a description of the campaign: missions with
// their effect lists, scenes and sprites, mission maps, LOAD lists, the
// mission list, wings and career changes. Empty lists and absent parts are
// left out of the file; the chunk builders serve tests that need bodies the
// description cannot express.
struct GameFlowSpec {
    // (opcode, value) or (requirement kind, flag id).
    using Pairs = std::vector<std::pair<uint8_t, uint8_t>>;

    struct Sprite {
        uint8_t id = 0;
        uint8_t second = 0;
        Pairs effects;
        Pairs requirements;
    };
    struct Scene {
        uint8_t id = 0;
        uint8_t second = 0;
        std::vector<Sprite> sprites;
    };
    struct Mission {
        uint8_t id = 0;
        uint8_t second = 0;
        Pairs effects;
        std::vector<Scene> scenes;
    };
    struct Point {
        uint16_t x = 0;
        uint16_t y = 0;
        std::string label;
    };
    struct Map {
        uint8_t id = 0;
        uint8_t second = 0;
        std::vector<uint8_t> speeds;
        std::optional<std::vector<Point>> points;  // absent: no DATA chunk
    };
    struct Wing {
        uint8_t id = 0;
        uint8_t second = 0;
        std::vector<uint8_t> pilots;
    };
    struct PilotChange {
        uint8_t operation = 0;
        uint8_t pilotId = 0;
        uint8_t tallyKind = 0;
        uint8_t value = 0;
    };
    struct Amount {
        uint8_t operation = 0;
        int32_t thousands = 0;  // written as a signed 24-bit value
    };
    struct WeaponChange {
        uint8_t operation = 0;
        uint8_t weaponIndex = 0;
        int16_t count = 0;
    };
    struct Change {
        uint8_t id = 0;
        uint8_t second = 0;
        std::vector<PilotChange> pilots;
        std::optional<Amount> cash;
        std::optional<Amount> overhead;
        std::vector<WeaponChange> weapons;
    };

    std::vector<Mission> missions;
    std::vector<Map> maps;
    std::vector<std::vector<uint8_t>> loadLists;
    std::vector<std::string> missionFiles;  // 8-byte entries
    std::vector<std::string> prtlNames;     // 9-byte entries
    std::vector<Wing> wings;
    std::vector<Change> changes;
};

class GameFlowWriter {
public:
    static std::vector<uint8_t> write(const GameFlowSpec& spec);

    // Bodies of single chunks and groups.
    static std::vector<uint8_t> info(uint8_t id, uint8_t second);
    static std::vector<uint8_t> pairs(const GameFlowSpec::Pairs& pairs);
    static std::vector<uint8_t> mapPoints(const std::vector<GameFlowSpec::Point>& points);
    static std::vector<uint8_t> names(const std::vector<std::string>& names, size_t width);
    static std::vector<uint8_t> amount(const GameFlowSpec::Amount& amount);
    static IffWriter mission(const GameFlowSpec::Mission& mission);
    static IffWriter scene(const GameFlowSpec::Scene& scene);
    static IffWriter sprite(const GameFlowSpec::Sprite& sprite);
    static IffWriter map(const GameFlowSpec::Map& map);
    static IffWriter change(const GameFlowSpec::Change& change);
};

} // namespace vftest
