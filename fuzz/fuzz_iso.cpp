// Reads arbitrary bytes as a disc image through AssetManager::loadIso. The
// input is the user data of sectors 16 onward (the primary volume descriptor
// first, the root directory at sector 18 in the seeds); the target wraps it
// into raw 2352-byte sectors, leaving a last partial sector short, so that the
// fuzzer works on the fields that matter instead of the raw framing.
#include "data/AssetManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// One scratch image file per process, removed at exit.
struct ScratchImage {
    std::string path;
    ScratchImage()
    {
        std::random_device rd;
        path = (std::filesystem::temp_directory_path() / ("vf_fuzz_iso_" + std::to_string(rd()) + ".img")).string();
    }
    ~ScratchImage()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

const std::string& imagePath()
{
    static const ScratchImage image;
    return image.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t raw = 2352, header = 16, user = 2048;
    std::vector<uint8_t> image(16 * raw, 0);
    for (size_t at = 0; at < size; at += user) {
        const size_t n = std::min(user, size - at);
        const size_t start = image.size();
        image.resize(start + (n == user ? raw : header + n), 0);
        std::copy(data + at, data + at + n, image.begin() + static_cast<std::ptrdiff_t>(start + header));
    }
    std::ofstream(imagePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));

    AssetManager assets;
    assets.setBaseFolder(std::filesystem::temp_directory_path().string() + "/vf_fuzz_iso_no_such_folder");
    if (assets.loadIso(imagePath())) {
        for (const auto& [name, record] : assets.getDiscDirectory()) {
            if (record.isDirectory) continue;
            const FileData* file = assets.loadFile(name);
            if (file && file->size != record.size) __builtin_trap();
            volatile uint32_t sum = 0;
            if (file)
                for (size_t i = 0; i < file->size; ++i) sum = sum + file->data[i];
        }
    }
    return 0;
}
