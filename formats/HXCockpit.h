#pragma once
#include "data/IffChunk.h"
#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "formats/CockpitRecords.h"
#include "formats/HXEntity.h"
#include "formats/HXPlaque.h"
#include "formats/ShapeStore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AssetManager;

// A cockpit layout file (FORM CKPT): the 2D art of the cockpit views, the
// ejection, gun and HUD art, the 3D cockpit object, the monitor with its MFD
// pages and instruments, and the plaques read from their own file. The
// cockpit display makes one for the player's aircraft when a mission starts.
class HXCockpit {
public:
    HXCockpit();
    HXCockpit(const HXCockpit&) = delete;
    HXCockpit& operator=(const HXCockpit&) = delete;

    // Reads the cockpit file, then the plaques when the data holds them.
    void parse(const uint8_t* data, size_t size);

    static constexpr const char* kPlaquesPath = "..\\..\\DATA\\COCKPITS\\PLAQUES.IFF";

    AssetManager* assets = nullptr;
    std::vector<uint8_t> info;
    std::string hudFileName;
    std::vector<uint8_t> fade;
    RLEShape vtmpShape;
    ShapeSet ejectionArt;
    ShapeSet gunArt;
    ShapeSet hudArt;
    ShapeSet art;  // the panel art of the views
    std::vector<uint8_t> realInfo;
    // The 3D cockpit object, named by the path it was looked up by. Never
    // null: without an object, or when the object file is missing, it is an
    // empty entity, which draws nothing.
    std::unique_ptr<HXEntity> entity;
    CockpitMonitor monitor;
    HXPlaque plaques;

private:
    void parseCkptForm(const IffChunk& chunk);
    void parseRealForm(const IffChunk& chunk);
    void parseChudForm(const IffChunk& chunk);
    void parseMoniForm(const IffChunk& chunk);
    void parseMfdsForm(const IffChunk& chunk);
    void parseInstForm(const IffChunk& chunk);
    void parseRadarForm(const IffChunk& chunk);
    void parseRadarShapes(const IffChunk& chunk);
    void parsePanelForm(const IffChunk& chunk, CockpitPanel& panel, bool warnings);
    void readArt(const IffChunk& chunk);
    void readObject(const IffChunk& chunk);
    void readNormalShape(const IffChunk& chunk);
    void readPlaques();

    ShapeStore store_;
};
