#pragma once
#include <cstddef>
#include <memory>
#include <vector>

class PakArchive;
class TextureImage;

// The terrain textures of one PAK archive, in entry order. Each entry is a
// 16-bit width and height followed by that many palette indices; an empty
// entry stands for a blank texture, and an entry whose size contradicts its
// header is reported and left out (so later images move down one index).
class TexturePack {
public:
    TexturePack();
    ~TexturePack();
    TexturePack(const TexturePack&) = delete;
    TexturePack& operator=(const TexturePack&) = delete;

    // Takes the archive's name and reads its entries. The pixels are copied:
    // the archive may go away afterwards.
    void fill(const PakArchive& archive);
    void readEntries(const PakArchive& archive);

    // The image, or null when index is not below size().
    TextureImage* get(size_t index) const;
    size_t size() const { return images.size(); }

    char name[512] = {};
    std::vector<std::unique_ptr<TextureImage>> images;
};
