#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class HXPalette;
class PakArchive;
class RLEShape;

// An ordered collection of shapes with the palettes that came with them: the
// frames of an animation, the buttons of a screen, the symbols of an
// instrument. Filled from a PAK archive (one shape per entry) or from a shape
// list, which may carry a palette.
//
// The set owns the shapes and palettes it reads and frees them with itself;
// shapes put in with addShape stay their owner's. Shapes point into the bytes
// they were read from: those read from a PAK keep its entries alive, bytes
// given as a shape list must outlive the set.
class ShapeSet {
public:
    ShapeSet();
    ~ShapeSet();
    ShapeSet(const ShapeSet&) = delete;
    ShapeSet& operator=(const ShapeSet&) = delete;

    void addShape(RLEShape* shape) { shapes.push_back(shape); }
    size_t count() const { return shapes.size(); }
    // shapes[index]; shape 0 for an index past the end; for an empty set, a
    // blank 1x1 shape shared by all callers (never released; it draws nothing
    // wherever it is put).
    RLEShape* getShape(size_t index) const;

    // Appends one shape per entry, initialised from the whole entry, kept
    // whether it expanded or not.
    void initFromPak(const PakArchive& pak);
    // Appends one shape per entry from the entry's bytes after its first 8;
    // only shapes that expand are kept.
    void initFromPakAfterHeader(const PakArchive& pak);
    // The same with `skip` leading bytes skipped; an entry shorter than that
    // gives no shape.
    void initFromPakAt(const PakArchive& pak, uint8_t skip);
    // A shape list: a blank, the shapes that expand, and, when a palette
    // follows, the palette and another blank.
    void initFromShapeList(const uint8_t* data, size_t size);
    // Removes and releases shape 0 when it is at most one pixel wide or high
    // and other shapes follow. sourceIndex is left as it is.
    void dropLeadingPlaceholder();

    // Per shape appended by an initialisation, the PAK entry or shape-list
    // offset it came from, cut to 8 bits. Blanks and added shapes get none.
    std::vector<uint8_t> sourceIndex;
    std::vector<HXPalette*> palettes;
    std::vector<RLEShape*> shapes;

private:
    // Appends a shape made from bytes when it expands (and releases it otherwise).
    void appendExpanded(const uint8_t* data, size_t size, size_t source, const std::shared_ptr<const void>& keeper);
    // Appends a shape the set made, and owns.
    void appendOwned(std::unique_ptr<RLEShape> shape);

    std::vector<std::unique_ptr<RLEShape>> ownedShapes;
    std::vector<std::unique_ptr<HXPalette>> ownedPalettes;
};
