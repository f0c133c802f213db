#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vftest {

// StormLib's PKWare DCL implode and explode, an independent compressor and
// decompressor of the format.
enum class DclMode : unsigned { Binary = 0, Ascii = 1 };

// Compresses `data` with a dictionary of 1024, 2048 or 4096 bytes.
std::vector<uint8_t> stormImplode(const std::vector<uint8_t>& data, DclMode mode, unsigned dictionarySize);

// Decompresses with StormLib's explode, reading the input in pieces of at most
// 2048 bytes and appending output to `out`. Returns explode's result code.
unsigned stormExplode(const std::vector<uint8_t>& in, std::vector<uint8_t>& out);
// The same with a caller's zero-filled work buffer of kStormWorkSize bytes.
constexpr size_t kStormWorkSize = 64 * 1024;
unsigned stormExplode(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, char* work);

} // namespace vftest
