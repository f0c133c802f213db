#pragma once
#include "data/IffChunk.h"
#include "data/Vector3.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The intelligence record of a mission (FORM INTL): one fixed set of numbers
// that the AI controller and its maneuvers read. All zero when the mission
// has no intelligence file.
struct HXIntel {
    uint16_t version = 0;
    float baseValue = 0.0f;
    int16_t firstCount = 0;
    int16_t secondCount = 0;
    // Stored as (x, y, altitude), kept as (x, altitude, y): unlike mission
    // positions, y is not negated. The AI takes firstPoint as its default
    // formation offset and secondPoint as its intelligence vector.
    Vector3 firstPoint;
    Vector3 secondPoint;
    float scaleValue = 0.0f;
    // The AI's distances in metres, in this order: radar-missile minimum and
    // maximum, infrared-missile minimum and maximum, ground-attack range and
    // combat altitude.
    std::array<int32_t, 6> integerValues{};
    float lastValue = 0.0f;
    bool enabledFlag = false;  // the AI's "missiles allowed"

    // Reads a whole intelligence file.
    void parse(const uint8_t* data, size_t size);

private:
    void parseIntelForm(const IffChunk& chunk);
    void readVersion(const uint8_t* data, size_t size);
    void readNumbers(const uint8_t* data, size_t size);
};
