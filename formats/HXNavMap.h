#pragma once
#include "data/IffChunk.h"
#include "data/RLEShape.h"
#include "data/ShapeFont.h"
#include "formats/ShapeStore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

// The navigation map file (FORM NMAP): the map images by name (the
// mission's world file names the one to show), the overlay shape drawn over
// them and the font of the map's texts. The navigation-map screen parses it
// and then only reads it.
class HXNavMap {
public:
    HXNavMap();
    HXNavMap(const HXNavMap&) = delete;
    HXNavMap& operator=(const HXNavMap&) = delete;

    void parse(const uint8_t* data, size_t size);
    void parseNmapForm(const IffChunk& chunk);
    void parseMaps(const IffChunk& chunk);
    void parseFont(const IffChunk& chunk);
    void parseShap(const IffChunk& chunk);

    // The map image of a name; null when there is none.
    RLEShape* findMap(const std::string& name) const;

    // A MAPS entry: an 8-byte name and a 32-bit size before its bytes.
    static constexpr size_t kEntryHeader = 12;

    std::unordered_map<std::string, std::unique_ptr<RLEShape>> maps;
    std::unique_ptr<RLEShape> overlayShape;  // null until a SHAP chunk gives one
    ShapeFont* font = nullptr;               // null until a FONT chunk is read

private:
    std::unique_ptr<ShapeFont> ownedFont_;
    ShapeStore store_;
};
