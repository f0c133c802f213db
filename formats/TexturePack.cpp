/*
 * Converts each entry of a PAK archive into an 8-bit TextureImage, in entry order. Empty entries
 * become a one-pixel blank so later indices still match the archive. Sized entries are checked
 * against their header and have their pixels copied after it. Entries that contradict their header
 * are reported and skipped.
 */
#include "formats/TexturePack.h"

#include "data/ByteStream.h"
#include "data/PakArchive.h"
#include "display/TextureImage.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kHeaderSize = 4;

} // namespace

TexturePack::TexturePack() = default;

TexturePack::~TexturePack()
{
    // Last image first, as they were made first to last.
    while (!images.empty()) images.pop_back();
}

void TexturePack::fill(const PakArchive& archive)
{
    // Names longer than 511 characters are cut, and the buffer always ends in a terminator.
    std::strncpy(name, archive.getName(), sizeof name - 1);
    name[sizeof name - 1] = '\0';
    readEntries(archive);
}

void TexturePack::readEntries(const PakArchive& archive)
{
    for (size_t i = 0; i < archive.getNumEntries(); ++i) {
        const PakEntry& entry = *archive.getEntry(i);
        auto image = std::make_unique<TextureImage>();
        // An empty entry still adds an image, one pixel of index 0, so it keeps its place in the
        // list.
        if (entry.size == 0) {
            const uint8_t blank = 0;
            image->create("EMPTY_TEXTURE", 1, 1, 1);
            image->setPixels(&blank, 1);
            images.push_back(std::move(image));
            continue;
        }
        ByteStream stream(entry.data, entry.size);
        const uint64_t width = stream.readUShort();
        const uint64_t height = stream.readUShort();
        // A 64 by 32 texture advertises 2048 pixels, so its entry must be exactly 2052 bytes long.
        const uint64_t advertised = width * height;
        // The header must be there before its size can be subtracted; the
        // product of two 16-bit sides needs 64 bits.
        if (entry.size < kHeaderSize || advertised != entry.size - kHeaderSize) {
            printf("Cannot make sense of entry %zu:\n REASON: (entry size is %zu but advertised is %d).\n", i,
                   entry.size, static_cast<int>(static_cast<uint32_t>(advertised)));
            continue;
        }
        image->create("MAP_TEXTURE", width, height, 1);
        image->setPixels(entry.data + kHeaderSize, entry.size - kHeaderSize);
        images.push_back(std::move(image));
    }
}

TextureImage* TexturePack::get(size_t index) const
{
    // An index past the end gives null rather than reading outside the vector.
    return index < images.size() ? images[index].get() : nullptr;
}
