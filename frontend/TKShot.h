#pragma once
#include "data/PakArchive.h"
#include "engine/IActivity.h"
#include "formats/HXOption.h"
#include "formats/OwnedShapeSet.h"

#include <cstdint>
#include <vector>

class ShapeSet;

// A picture shown between the campaign's screens: an option shot of the
// option screens file, its layers of shapes from "OPTSHPS.PAK" with their
// palettes from "OPTPALS.PAK", letterboxed. Animated layers play once, one
// shape per tick; the shot ends when the first of them has shown its last
// shape, on the leave action or a click, and at once when it has no layers.
// The result page and the mission map are shots too.
class TKShot : public IActivity {
public:
    // One picture of the shot: its shapes and the position in their source
    // index list that is shown.
    struct Layer {
        OwnedShapeSet shapeSet;
        uint8_t frame = 0;
    };

    TKShot();
    ~TKShot() override;

    // Reads the option screens file and opens the two option archives.
    void init() override;
    void runFrame() override;
    // The leave action or a press of the cursor's first button stops the shot.
    virtual void checkKeyboard();

    // The layers and layer palettes of shot `id`; none when the file has no
    // such shot.
    void setShotId(uint8_t id);
    // The shapes of an entry of the shapes archive, from the PAK it holds or
    // else from its bytes read as a shape list; null when there is no entry.
    OwnedShapeSet loadShapeSet(size_t entry) const;

    // A tick comes when more than 12 hundredths of a second have passed
    // since the last one.
    bool takeTick();

    HXOption options;
    PakArchive shapeArchive;
    PakArchive paletteArchive;
    std::vector<Layer> layers;
    // Entries of the palettes archive (null where the entry is missing): the
    // page or map palette, and one per layer in layer order.
    const PakEntry* pagePalette = nullptr;
    std::vector<const PakEntry*> layerPalettes;
    uint32_t tickStamp = 0;  // hundredths of a second

    static constexpr uint32_t kTickHundredths = 12;
    static constexpr int32_t kLeaveAction = 8;

protected:
    // Stops through the engine, once.
    void stop();
    // Reads a palette range entry into the activity palette; false for a
    // missing entry. Only the entry's own bytes are read, at most 772.
    bool readPaletteEntry(const PakEntry* entry);
    // Draws the shape at `position` of the set's source index list, at its own
    // place; nothing when the list has no such position.
    void drawSourceShape(const ShapeSet& set, size_t position);
    // Rows 0 to 22 and 152 to 199 in colour 0.
    void drawLetterbox();
    // True (and the edge consumed) when the cursor's first button was pressed
    // in this frame.
    bool takeClick();
    bool actionPressed(int32_t action) const;
};
