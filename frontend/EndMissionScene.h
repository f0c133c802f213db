#pragma once
#include "frontend/TKShot.h"

#include <array>
#include <cstdint>
#include <memory>

// The result page shown after a flight. The first page shows a picture with
// an animation cycling over it; confirm, page turn or a click turns to the
// second page, which shows the player's air and ground kills as tally marks
// (tens, at most one five, then ones, eight marks to a row). The next
// confirm, page turn or click ends it; the leave action ends it on either
// page.
class EndMissionScene : public TKShot {
public:
    EndMissionScene();
    ~EndMissionScene() override;

    // The shot's files, then the tally marks, the two page pictures and the
    // two page palettes.
    void init() override;
    void runFrame() override;
    void checkKeyboard() override;

    // Draws `count` as tally marks from (x, y), 16 pixels apart, with the
    // marks worth 1, 5 and 10 at positions base, base + 1 and base + 2 of the
    // tally set's source index list. Nothing for a count below 1.
    void drawTallyMarks(int32_t count, int32_t x, int32_t y, int32_t base);
    // The player's tally of that kind, read as the signed count it holds; 0
    // when the career has none.
    static int32_t playerTally(uint8_t kind);

    // Entries of the option archives the page is made of.
    static constexpr size_t kTallyShapes = 142;
    static constexpr size_t kFirstPageShapes = 143;
    static constexpr size_t kSecondPageShapes = 141;
    static constexpr size_t kFirstPagePalette = 20;
    static constexpr size_t kSecondPagePalette = 19;
    static constexpr int32_t kTune = 27;
    static constexpr int32_t kConfirmAction = 11;
    static constexpr int32_t kPageTurnAction = 20;

    OwnedShapeSet tallyShapes;
    std::unique_ptr<std::array<uint8_t, 256 * 4>> secondPalette;
    int32_t page = 0;
    // The layer of each page (null when its entry is missing), so that a
    // missing first picture does not put the second one on the first page.
    std::array<Layer*, 2> pageLayers{};

private:
    void turnPageOrStop();
    void drawFirstPage(Layer& layer, bool tick);
    void drawSecondPage(Layer* layer);
};
