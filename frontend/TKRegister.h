#pragma once
#include "data/RLEShape.h"
#include "engine/IActivity.h"
#include "frontend/ArtBlocks.h"
#include "input/Keyboard.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AnimatedSprite;
class GameState;
class ShapeFont;

// Pilot registration: the screen on which a new pilot enters a first name, a
// last name and a call sign, each in a one-line text editor over the board.
// The names go into the career as they are typed. Tab moves to the next
// field, a press on a field's box selects it, and Return confirms once all
// three are filled: the gameflow flags are all cleared for the new career and
// the screen fades out to the gameflow screen below. There is no way to
// leave it other than confirming.
class TKRegister : public IActivity {
public:
    static constexpr int kFieldCount = 3;
    // Input actions of the screen and the keys they are bound to (scancodes).
    static constexpr int kNextFieldAction = 10;
    static constexpr int kConfirmAction = 11;
    static constexpr int kTabScancode = 43;
    static constexpr int kReturnScancode = 40;
    static constexpr int kClickAction = 1;
    // The board is entry 0 of the PAK at this entry of the option shapes,
    // its palette range this entry of the option palettes.
    static constexpr size_t kBoardEntry = 160;
    static constexpr size_t kPaletteEntry = 30;
    static constexpr uint8_t kTextColour = 0;

    // A field's click box and where its text stands.
    struct FieldPlace {
        int32_t x, y, width, height;
        int32_t textX, textY;
    };
    static const FieldPlace kFieldPlaces[kFieldCount];

    TKRegister();
    ~TKRegister() override;

    void init() override;
    void runFrame() override;

    // Makes field n (0 first name, 1 last name, 2 call sign) the one edited;
    // other numbers do nothing.
    void selectField(int32_t n);
    // Copies the edited field's text into its career string.
    void storeActiveField();
    // The per-frame clicks on the boxes and the Tab and Return actions.
    void handleInput();
    // Tab: the next field, round to the first.
    void nextField();
    // Return: with all three names filled, clears the gameflow flags and
    // fades out; otherwise moves to the first empty field.
    void confirm();

    // The career string and the editor of field n (0 to 2).
    std::string& careerString(int32_t n);
    Keyboard::TextEditor& editor(int32_t n);

    GameState* career = nullptr;
    RLEShape board;
    ShapeFont* font = nullptr;
    Keyboard* keyboard = nullptr;
    std::shared_ptr<Keyboard::TextEditor> lastNameEditor;
    std::shared_ptr<Keyboard::TextEditor> firstNameEditor;
    std::shared_ptr<Keyboard::TextEditor> callSignEditor;
    std::vector<std::unique_ptr<AnimatedSprite>> fieldBoxes;
    int32_t currentField = 0;
    AnimatedSprite* lastNameBox = nullptr;
    AnimatedSprite* firstNameBox = nullptr;
    AnimatedSprite* callSignBox = nullptr;

private:
    void loadBoard();
    void loadPalette();
    void drawField(int32_t n);
    // Used when the engine has no input handle of its own (it was never
    // initialised).
    std::unique_ptr<Keyboard> ownKeyboard;
    ArtBlocks artBlocks;
};
