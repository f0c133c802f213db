#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vftest {

// Writes one overlay mesh entry of an area's mesh PAK: counts, 13-byte
// vertices (three 24.8 values and a byte), 16-byte triangles, the index list
// and the grid. The counts in the header follow what was added unless set.
class MeshWriter {
public:
    struct Triangle {
        uint16_t a = 0, b = 0, c = 0;
        uint16_t material = 255;
        uint8_t leadByte = 0;
        uint8_t midByte = 0;
        std::array<uint8_t, 6> uv = {};
    };

    // Whole metres; `fraction` is the low byte of the 24.8 values (255ths).
    MeshWriter& vertex(int32_t x, int32_t y, int32_t altitude, uint8_t extra = 0, uint8_t fraction = 0);
    MeshWriter& triangle(const Triangle& t);
    MeshWriter& triangle(uint16_t a, uint16_t b, uint16_t c) { return triangle(Triangle{a, b, c}); }
    MeshWriter& indexList(const std::vector<uint16_t>& values);
    MeshWriter& grid(uint16_t side, const std::vector<uint16_t>& cells);

    // Header counts to write instead of the true ones.
    MeshWriter& vertexCount(uint16_t n);
    MeshWriter& triangleCount(uint16_t n);
    MeshWriter& gridSide(uint16_t n);
    MeshWriter& indexCount(uint16_t n);

    std::vector<uint8_t> build() const;

private:
    std::vector<uint8_t> vertices_, triangles_;
    size_t vertexCount_ = 0, triangleCount_ = 0;
    std::vector<uint16_t> indexList_, grid_;
    uint16_t gridSide_ = 0;
    std::optional<uint16_t> nv_, nt_, g_, ni_;
};

// One 70-byte placement record of an area's placement list.
struct PlacementRecord {
    std::string name;
    std::string secondName;
    int32_t x = 0, y = 0, altitude = 0;  // 24-bit values
    uint8_t fourthByte = 0;              // the unused top byte of each
    std::array<uint8_t, 9> bytes = {};
    std::array<uint16_t, 4> values = {};
};

// A placement list: a 16-bit count (the number of records unless set), then
// the records.
std::vector<uint8_t> placementList(const std::vector<PlacementRecord>& records,
                                   std::optional<uint16_t> count = std::nullopt);

} // namespace vftest
