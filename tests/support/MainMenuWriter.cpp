/*
 * Nests PakWriter outputs: each inner PAK is built first, and its bytes become one plain entry of
 * the outer PAK.
 */
#include "support/MainMenuWriter.h"

#include "support/PakWriter.h"
#include "support/RleWriter.h"

namespace vftest::mainmenu {

Bytes archive(const std::vector<Bytes>& buttons, const Bytes& board, const Bytes& range)
{
    PakWriter images;
    for (const Bytes& image : buttons) images.plain(image);
    // The entry order fixes the indices: 0 is the button PAK, 1 is the board wrapped by
    // nestedShape, and 2 is the range bytes.
    return PakWriter().plain(images.build()).plain(nestedShape(board)).plain(range).build();
}

Bytes sparsePak(size_t count, const std::map<size_t, Bytes>& entries)
{
    // This 1x1 RLE shape of colour 255 fills every index that is missing from `entries`.
    const Bytes dot = encodeRleShape(RleImage::filled(1, 1, 255));
    PakWriter pak;
    for (size_t i = 0; i < count; ++i) {
        const auto found = entries.find(i);
        pak.plain(found != entries.end() ? found->second : dot);
    }
    return pak.build();
}

Bytes nestedShape(const Bytes& shape)
{
    return PakWriter().plain(shape).build();
}

} // namespace vftest::mainmenu
