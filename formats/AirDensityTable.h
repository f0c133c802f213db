#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The air density by altitude that scales a jet's aerodynamic forces: the
// game's table sampled every 256 m, interpolated linearly and normalised so
// that its first entry means the sea-level density. Without a table, an
// exponential atmosphere stands in.
class AirDensityTable {
public:
    // Where the game keeps the table.
    static constexpr const char* kPath = "..\\..\\DATA\\AIRDENS.TBL";
    // Sea-level air density, kg/m3.
    static constexpr float kSeaLevelDensity = 1.225f;

    // Replaces the table with the file's unsigned 32-bit entries; a trailing
    // group of fewer than four bytes is ignored, and no data or fewer than
    // four bytes leaves the table empty.
    void parse(const uint8_t* data, size_t size);

    // Density in kg/m3 at `altitude` metres, defined for every float:
    // altitudes below 0 count as 0, and altitudes past the table (infinity and
    // NaN included) take its last entry.
    float density(float altitude) const;

    const std::vector<float>& entries() const { return table_; }

private:
    std::vector<float> table_;
};
