#include "formats/AirDensityTable.h"

#include <cmath>
#include <limits>

void AirDensityTable::parse(const uint8_t* data, size_t size)
{
    table_.clear();
    if (!data || size < 4) return;
    table_.reserve(size / 4);
    for (size_t at = 0; at + 4 <= size; at += 4) {
        const uint32_t v = uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
                           uint32_t{data[at + 3]} << 24;
        table_.push_back(static_cast<float>(v));
    }
}

float AirDensityTable::density(float altitude) const
{
    // NaN (a simulation gone wrong) is taken as beyond any altitude, like
    // infinity, rather than as sea level.
    const float h = std::isnan(altitude) ? std::numeric_limits<float>::infinity() : (altitude > 0.0f ? altitude : 0.0f);
    if (table_.empty() || !(table_[0] > 0.0f)) return kSeaLevelDensity * std::exp(-h / 8000.0f);

    const size_t last = table_.size() - 1;
    const float x = h * 0.00390625f;
    // Compared as floats before any conversion: a huge altitude has no
    // integer index.
    if (!(x < static_cast<float>(last))) return table_[last] * kSeaLevelDensity / table_[0];
    const size_t i = static_cast<size_t>(x);
    if (i >= last) return table_[last] * kSeaLevelDensity / table_[0];
    return ((x - static_cast<float>(i)) * (table_[i + 1] - table_[i]) + table_[i]) * kSeaLevelDensity / table_[0];
}
