#pragma once
#include "data/PakArchive.h"
#include "engine/AnimatedSprite.h"
#include "engine/IActivity.h"
#include "frontend/ConvFrame.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class GameState;
class ShapeFont;
struct EFCT;

// One wingman the player may pick: the call sign stored in the career, the
// name shown on the label, and the figure of the conversation art.
struct ConvWingman {
    const char* callSign;
    const char* displayName;
    const char* figureName;
};

// The activity that plays one conversation of "CONV.PAK": frame after frame
// of a location, figures or a talking head, with words in the lower band and
// a voice clip on mixer channel 6. An ordinary frame ends with a click, the
// end of its voice or after 5000 ms; a yes/no choice and the wingman pick
// wait for a click on one of their areas. After the last frame the player
// fades out and stops.
class TKConvPlayer : public IActivity {
public:
    TKConvPlayer();
    ~TKConvPlayer() override;

    // Takes the display's palette, opens its own "CONV.PAK" and "CONVPALS.PAK"
    // and takes the conversation font.
    void init() override;
    void runFrame() override;

    // Reads conversation n of "CONV.PAK" into the queue (the imploded form is
    // exploded first).
    void setConvId(uint8_t n);
    // Reads a script into the queue, in place of what it held.
    void setConversation(const uint8_t* data, size_t size);

    // The frame logic of runFrame without presenting: starts frames, checks
    // the input, drops finished frames. False when the player stopped.
    bool advance();
    // Draws the current frame and its text into the display's surface.
    void drawFrame();

    // Ends the current frame on a click, the end of its voice or its timeout;
    // the leave action stops the player.
    void checkKeyboard();
    void onChoice(std::vector<EFCT*>* effects, uint8_t value);
    void onWingmanChosen(std::vector<EFCT*>* effects, uint8_t value);
    // The label of the area under the cursor, and its click.
    void drawChoiceLabels();

    // How a text is broken into lines 182 pixels wide: each line's text,
    // start x and cost.
    struct TextLine {
        std::string text;
        int x = 0;
        int cost = 0;
    };
    static std::vector<TextLine> layoutText(const ShapeFont* font, const std::string& text);

    // The areas of the choice frames (filled by the script reader).
    void addChoiceAreas();
    void setWingmanAreas();

    static const std::array<ConvWingman, 5> kWingmen;
    // The figures of the wingman pick, in their drawing order.
    static const std::array<const char*, 5> kWingmanFigureOrder;
    static const std::unordered_map<uint8_t, std::vector<size_t>> convLayerShapes;

    static constexpr int32_t kVoiceChannel = 6;
    static constexpr uint32_t kFrameTimeoutMs = 5000;

    int32_t conversationNumber = 0;
    bool initialised = false;
    ConvScriptCursor script;
    ShapeFont* font = nullptr;
    PakArchive conversations;
    PakArchive palettes;
    ConvFrame* currentFrame = nullptr;
    int32_t lastColour = 0;
    int32_t branchRegister = 0;
    GameState* career = nullptr;
    std::vector<std::unique_ptr<AnimatedSprite>> choiceAreas;
    std::vector<std::unique_ptr<ConvFrame>> queue;

protected:
    // Fades the screen out and clears the running flag (tests replace it).
    virtual void fadeAndStop();

private:
    void readNextFrame();
    void parseFrame(ConvFrame& frame);
    void makeCurrent(ConvFrame& frame);
    void startVoice(const ConvFrame& frame);
    void finishFrames();
    bool applyPaletteRange(const uint8_t* data, size_t size);
    bool applyPaletteEntry(size_t index);
    void drawFaceLayers(const ConvFrame& frame, int32_t offset);
    void drawFaceShape(const ConvFrame& frame, size_t index, int32_t offset);
    void drawFigures(const ConvFrame& frame);
    void drawFiguresSideBySide(const ConvFrame& frame);
    void drawText(ConvFrame& frame);
    void addArea(std::vector<PolygonPoint> corners, std::string label, uint8_t id, bool wingman);

    // The polygons and labels the areas point at.
    struct AreaData {
        std::vector<PolygonPoint> corners;
        std::vector<PolygonPoint*> polygon;
        std::string label;
    };
    std::vector<std::unique_ptr<AreaData>> areaData;
    // Exploded conversation scripts (the archive's entries point into them).
    std::vector<std::unique_ptr<uint8_t[]>> explodedScripts;
    // What the areas were made for, so that a choice frame shows its own
    // areas even when a later record of the script replaced them.
    int32_t areasKind = -1;
};
