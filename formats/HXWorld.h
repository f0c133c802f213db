#pragma once
#include "data/IffChunk.h"
#include "formats/CameraRecord.h"
#include "formats/CompProgram.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class RecordStream;

// A world file (FORM WRLD): the terrain area a mission is flown over, and the
// cameras and camera programs its flight may use. The horizon, sky, light and
// palette chunks are passed over.
class HXWorld {
public:
    HXWorld() = default;

    // Reads a whole world file. Parsing again appends cameras and programs
    // and replaces the two names.
    void parse(const uint8_t* data, size_t size);

    std::string areaName;
    std::string startCamera;
    std::vector<CameraRecord> cameras;
    std::vector<CompProgram> programs;

private:
    void parseWorldForm(const IffChunk& chunk);
    void parseCameraForm(const IffChunk& chunk);
    void readArea(const uint8_t* data, size_t size);
    void readStart(const uint8_t* data, size_t size);
    // The chase, victim, rotating, target and weapon cameras; the chase camera
    // has 14 bytes between its two names, the others 2.
    void readCameraRecord(RecordStream& stream, size_t length, bool longSkip, uint8_t kind);
    void readCockpitCamera(const IffChunk& chunk);
    void readProgram(const IffChunk& chunk);
};
