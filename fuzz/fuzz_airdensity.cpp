// The density table comes from the game data and its queries from a flight
// model that may diverge: any table and any altitude give a defined value.
#include "formats/AirDensityTable.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first four bytes are an altitude to ask about; the rest is the table.
    float altitude = 0.0f;
    if (size >= 4) std::memcpy(&altitude, data, 4);
    const std::vector<uint8_t> bytes(data + (size >= 4 ? 4 : size), data + size);
    AirDensityTable table;
    table.parse(bytes.data(), bytes.size());
    for (const float h : {altitude, -altitude, altitude * 256.0f, 0.0f}) {
        const float d = table.density(h);
        if (std::isnan(d) && !table.entries().empty() && !std::isnan(table.entries().back())) __builtin_trap();
    }
    return 0;
}
