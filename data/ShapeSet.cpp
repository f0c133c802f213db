#include "data/ShapeSet.h"

#include "data/ByteStream.h"
#include "data/HXPalette.h"
#include "data/PakArchive.h"
#include "data/RLEShape.h"

#include <algorithm>

namespace {

// One blank for every empty set: handing out a new one per call would leak a
// shape per frame for a sprite whose set is empty.
RLEShape* sharedBlank()
{
    static RLEShape* const blank = RLEShape::emptyShape();
    return blank;
}

} // namespace

ShapeSet::ShapeSet() = default;
ShapeSet::~ShapeSet() = default;

void ShapeSet::appendOwned(std::unique_ptr<RLEShape> shape)
{
    shapes.push_back(shape.get());
    ownedShapes.push_back(std::move(shape));
}

RLEShape* ShapeSet::getShape(size_t index) const
{
    if (shapes.empty()) return sharedBlank();
    return index < shapes.size() ? shapes[index] : shapes[0];
}

void ShapeSet::initFromPak(const PakArchive& pak)
{
    for (size_t i = 0; i < pak.getNumEntries(); ++i) {
        const PakEntry* entry = pak.getEntry(i);
        auto shape = std::make_unique<RLEShape>();
        shape->initAt(entry->data, entry->size, 0, 0);
        shape->keepSource(pak.keepEntries());
        appendOwned(std::move(shape));
        sourceIndex.push_back(static_cast<uint8_t>(i));
    }
}

void ShapeSet::initFromPakAfterHeader(const PakArchive& pak)
{
    initFromPakAt(pak, 8);
}

void ShapeSet::initFromPakAt(const PakArchive& pak, uint8_t skip)
{
    for (size_t i = 0; i < pak.getNumEntries(); ++i) {
        const PakEntry* entry = pak.getEntry(i);
        if (entry->size < skip) continue;
        appendExpanded(entry->data ? entry->data + skip : nullptr, entry->size - skip, i, pak.keepEntries());
    }
}

void ShapeSet::appendExpanded(const uint8_t* data, size_t size, size_t source,
                              const std::shared_ptr<const void>& keeper)
{
    auto shape = std::make_unique<RLEShape>();
    shape->initAt(data, size, 0, 0);
    if (!shape->isExpanded()) return;
    shape->keepSource(keeper);
    appendOwned(std::move(shape));
    sourceIndex.push_back(static_cast<uint8_t>(source));
}

void ShapeSet::initFromShapeList(const uint8_t* data, size_t size)
{
    if (data == nullptr) size = 0;
    ByteStream s(data, size);
    const uint32_t paletteOffset = s.readUInt32();
    std::vector<size_t> offsets{s.readUInt32()};
    // The table fills the bytes up to the first shape. A first offset past the
    // data (a PAK fed in as a shape list has a huge one) ends the table at the
    // end of the data instead of reading failed words for ever.
    const size_t tableEnd = std::min<size_t>(offsets[0], size);
    while (s.getPosition() < tableEnd && s.getSize() - s.getPosition() >= 4) offsets.push_back(s.readUInt32());

    appendOwned(std::unique_ptr<RLEShape>(RLEShape::emptyShape()));

    for (size_t i = 0; i < offsets.size(); ++i) {
        // Spans are clamped to the data; an inverted span is empty.
        const size_t start = std::min(offsets[i], size);
        const size_t end = i + 1 < offsets.size() ? std::min(offsets[i + 1], size) : size;
        appendExpanded(data ? data + start : nullptr, end > start ? end - start : 0, i, nullptr);
    }

    // A palette IFF at P: "FORM", a big-endian size, then a type beginning with 'P'.
    const uint64_t p = paletteOffset;
    if (p + 9 <= size && data[p + 8] == 'P') {
        ByteStream form(data + p + 4, 4);
        const uint64_t length = std::min<uint64_t>(8 + uint64_t{form.readUInt32BE()}, size - p);
        auto palette = std::make_unique<HXPalette>();
        palette->parse(data + p, static_cast<size_t>(length), -4);
        palettes.push_back(palette.get());
        ownedPalettes.push_back(std::move(palette));
        appendOwned(std::unique_ptr<RLEShape>(RLEShape::emptyShape()));
    }
}

void ShapeSet::dropLeadingPlaceholder()
{
    if (shapes.size() < 2) return;
    RLEShape* first = shapes[0];
    if (first->left + first->right <= 1 || first->top + first->bottom <= 1) {
        shapes.erase(shapes.begin());
        const auto owned = std::find_if(ownedShapes.begin(), ownedShapes.end(),
                                        [first](const std::unique_ptr<RLEShape>& shape) { return shape.get() == first; });
        if (owned != ownedShapes.end())
            ownedShapes.erase(owned);
        else
            delete first;
    }
}
