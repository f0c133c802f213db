/*
 * Tests AnimatedSprite driven by SpriteAnimation records. checkRequirements folds a list of EFCT
 * records over a flag map and stores the result in visible. takeAdvance decides from a 32-bit tick
 * count whether a frame step is due. stepFrames returns one frame's draw steps and moves the
 * record's frameIndex. click either starts a click animation or calls the callback. Each test
 * builds the record and its lists locally and points the sprite's animation at them; shownFrames
 * drops the still frame that begins every step list.
 */
#include "engine/AnimatedSprite.h"

#include "engine/EFCT.h"

#include <gtest/gtest.h>

#include <unordered_map>
#include <vector>

namespace {

using Flags = std::unordered_map<uint8_t, bool>;

// One table row: records are {kind, value}, and flags are keyed by the flag's byte.
struct RequirementCase {
    const char* what;
    std::vector<EFCT> records;
    Flags flags;
    bool expected;
};

TEST(AnimatedSpriteRequirements, Table)
{
    // Evaluation goes left to right. Kind 1 is true on a set flag, and kinds 0 and 2 are true on a
    // clear flag. Once a term is false, as in the second and last rows, a later kind 3 on a true
    // flag does not bring the result back to true.
    const RequirementCase cases[] = {
        {"(1,5)(3,6)(1,7) with 5 true, 6 false, 7 true", {{1, 5}, {3, 6}, {1, 7}}, {{5, true}, {6, false}, {7, true}}, true},
        {"the same with 5 false stops false", {{1, 5}, {3, 6}, {1, 7}}, {{5, false}, {6, true}, {7, true}}, false},
        {"kind 3 on a true flag makes an OR true whatever follows", {{3, 6}, {1, 7}}, {{6, true}, {7, false}}, true},
        {"kind 3 on a false flag takes the next term", {{3, 6}, {1, 7}}, {{6, false}, {7, false}}, false},
        {"kind 0 is true for a false flag", {{0, 4}}, {{4, false}}, true},
        {"kind 2 is true for a false flag", {{2, 4}}, {{4, true}}, false},
        {"a flag missing from the map is skipped", {{1, 9}, {1, 4}}, {{4, true}}, true},
        {"only unknown flags leave the result true", {{1, 9}}, {}, true},
        {"a kind above 3 is skipped", {{4, 4}, {0, 4}}, {{4, false}}, true},
        {"only the value's low byte names the flag", {{1, 0x0105}}, {{5, true}}, true},
        {"an OR after a false result takes the next term", {{2, 1}, {1, 2}}, {{1, true}, {2, true}}, true},
        {"no precedence: left to right", {{1, 1}, {3, 2}, {1, 3}}, {{1, false}, {2, true}, {3, true}}, false},
    };
    for (const RequirementCase& c : cases) {
        // A copy that the pointers are taken into. records is not resized after that, so the
        // pointers stay valid for the whole check.
        std::vector<EFCT> records = c.records;
        std::vector<EFCT*> list;
        for (EFCT& r : records) list.push_back(&r);
        SpriteAnimation record;
        record.requirements = &list;
        AnimatedSprite sprite;
        sprite.animation = &record;
        // Set to the opposite of the expected result, so the check after the call proves
        // checkRequirements wrote visible.
        sprite.visible = !c.expected;
        EXPECT_EQ(sprite.checkRequirements(c.flags), c.expected) << c.what;
        EXPECT_EQ(sprite.visible, c.expected) << c.what;
    }
}

TEST(AnimatedSpriteRequirements, NoRecordOrNoListMakesTheSpriteVisible)
{
    AnimatedSprite sprite;
    sprite.visible = false;
    // With no record at all, the check returns true and shows the sprite.
    EXPECT_TRUE(sprite.checkRequirements({}));
    EXPECT_TRUE(sprite.visible);
    SpriteAnimation record;
    // A default record whose requirements are never set here also gives true, whatever the flags
    // say.
    sprite.animation = &record;
    sprite.visible = false;
    EXPECT_TRUE(sprite.checkRequirements({{1, false}}));
    EXPECT_TRUE(sprite.visible);
}

TEST(AnimatedSpriteTiming, AdvancesOnlyAfterMoreThanTwelveTicks)
{
    AnimatedSprite sprite;
    sprite.timeBase = 100;
    // 112 - 100 = 12, which is not more than twelve. 113 is, and the base moves to 113, so 125 is
    // again only 12 ahead.
    EXPECT_FALSE(sprite.takeAdvance(112));
    EXPECT_TRUE(sprite.takeAdvance(113));
    EXPECT_EQ(sprite.timeBase, 113u);
    EXPECT_FALSE(sprite.takeAdvance(125));
    // The 32-bit tick count wrapping around still measures the difference.
    sprite.timeBase = 0xFFFFFFF0u;
    // Unsigned 32-bit subtraction: 5 - 0xFFFFFFF0 wraps to 21, which is more than twelve.
    EXPECT_TRUE(sprite.takeAdvance(5));
}

// Skips steps[0], the still frame, and keeps the shape index of each step after it.
std::vector<size_t> shownFrames(const std::vector<AnimatedSprite::DrawStep>& steps)
{
    std::vector<size_t> shown;
    for (size_t i = 1; i < steps.size(); ++i) shown.push_back(steps[i].shapeIndex);
    return shown;
}

TEST(AnimatedSpriteFrames, LoopModeCyclesThroughTheSourceIndicesAfterTheFirstPass)
{
    SpriteAnimation record;
    AnimatedSprite sprite;
    sprite.animation = &record;
    const std::vector<uint8_t> sources = {0, 1, 2, 3};
    std::vector<size_t> sequence;
    for (int i = 0; i < 9; ++i) {
        // Advancing over 4 source frames: the first pass shows 0 to 3, and after that the loop
        // repeats 1, 2, 3 and never shows 0 again.
        const auto steps = sprite.stepFrames(true, 4, sources);
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0], (AnimatedSprite::DrawStep{0, true}));  // the still frame, every time
        EXPECT_TRUE(steps[1].atAnchor);
        sequence.push_back(steps[1].shapeIndex);
    }
    EXPECT_EQ(sequence, (std::vector<size_t>{0, 1, 2, 3, 1, 2, 3, 1, 2}));
}

TEST(AnimatedSpriteFrames, WithoutAnAdvanceTheFrameStays)
{
    SpriteAnimation record;
    record.frameIndex = 2;
    AnimatedSprite sprite;
    sprite.animation = &record;
    const std::vector<uint8_t> sources = {0, 1, 2, 3};
    // Without an advance, the current frame is shown and frameIndex is left alone.
    EXPECT_EQ(shownFrames(sprite.stepFrames(false, 4, sources)), std::vector<size_t>{2});
    EXPECT_EQ(record.frameIndex, 2);
}

TEST(AnimatedSpriteFrames, FrameListWrapsAtItsLength)
{
    std::vector<uint8_t> frames = {5, 6, 7};
    SpriteAnimation record;
    record.frames = &frames;
    AnimatedSprite sprite;
    sprite.animation = &record;
    std::vector<size_t> shown;
    for (int i = 0; i < 5; ++i) {
        // With a frames list, the shapeIndex drawn is the list's entry, not the index: indices 0,
        // 1, 2 give 5, 6, 7, then wrap.
        const auto s = shownFrames(sprite.stepFrames(true, 8, {}));
        shown.insert(shown.end(), s.begin(), s.end());
    }
    EXPECT_EQ(shown, (std::vector<size_t>{5, 6, 7, 5, 6}));
}

TEST(AnimatedSpriteFrames, FrameListsOf256EntriesWrapWithoutDividingByZero)
{
    for (size_t length : {255u, 256u, 257u, 512u}) {
        std::vector<uint8_t> frames(length);
        for (size_t i = 0; i < length; ++i) frames[i] = static_cast<uint8_t>(i);
        SpriteAnimation record;
        record.frames = &frames;
        record.frameIndex = 254;
        AnimatedSprite sprite;
        sprite.animation = &record;
        sprite.stepFrames(true, 300, {});
        // Two steps from 254. A 255-entry list wraps at its length on the first step, to 0, and
        // reaches 1 on the second. The longer lists reach 255 and then 0 as the 8-bit index
        // overflows.
        sprite.stepFrames(true, 300, {});
        // 255 wraps at its own length; the others wrap as the byte index does
        // (257 and 513 are 1 modulo 256, where the index is reset every step).
        const uint8_t expected = length == 255 ? 1 : 0;
        EXPECT_EQ(record.frameIndex, expected) << length;
    }
}

TEST(AnimatedSpriteFrames, AFrameIndexPastTheListStopsTheDraw)
{
    std::vector<uint8_t> frames = {1, 2};
    SpriteAnimation record;
    record.frames = &frames;
    record.frameIndex = 2;
    AnimatedSprite sprite;
    sprite.animation = &record;
    // Index 2 on a 2-entry list draws nothing and leaves the index as it is; an empty list draws
    // nothing either.
    EXPECT_TRUE(shownFrames(sprite.stepFrames(true, 3, {})).empty());
    EXPECT_EQ(record.frameIndex, 2);
    std::vector<uint8_t> empty;
    record.frames = &empty;
    record.frameIndex = 0;
    EXPECT_TRUE(shownFrames(sprite.stepFrames(true, 3, {})).empty());
}

TEST(AnimatedSpriteFrames, ClickAnimationRunsOnClickAndCallsBackFromItsLastFrame)
{
    std::vector<EFCT> effects = {{3, 4}};
    std::vector<EFCT*> effectList = {&effects[0]};
    SpriteAnimation record;
    // Mode 1 makes a click start an animation instead of calling back at once.
    record.mode = 1;
    record.frameIndex = 1;
    record.effects = &effectList;
    record.spriteId = 42;
    AnimatedSprite sprite;
    sprite.animation = &record;
    std::vector<uint8_t> calls;
    // The callback receives the record's effects list and spriteId, not the sprite's own id.
    sprite.callback = [&](std::vector<EFCT*>* list, uint8_t id) {
        EXPECT_EQ(list, &effectList);
        calls.push_back(id);
    };
    const std::vector<uint8_t> sources = {0, 1, 2, 3};

    // Not clicked: shows frame 1 at its own position and stays.
    auto steps = sprite.stepFrames(true, 4, sources);
    ASSERT_EQ(steps.size(), 2u);
    // Before any click, mode 1 holds frame 1 and draws it at its own position rather than at the
    // anchor.
    EXPECT_EQ(steps[1], (AnimatedSprite::DrawStep{1, false}));
    EXPECT_EQ(record.frameIndex, 1);

    sprite.click();
    EXPECT_EQ(record.clickAnimationRunning, 1);
    EXPECT_TRUE(calls.empty());  // the callback waits for the animation

    sprite.stepFrames(true, 4, sources);  // frame 1 shown, index 2
    EXPECT_TRUE(calls.empty());
    sprite.stepFrames(true, 4, sources);  // frame 2 shown, index 3 = n - 1
    EXPECT_EQ(calls, std::vector<uint8_t>{42});
    steps = sprite.stepFrames(true, 4, sources);  // frame 3 shown, called again
    EXPECT_EQ(shownFrames(steps), std::vector<size_t>{3});
    EXPECT_EQ(calls.size(), 2u);
    steps = sprite.stepFrames(false, 4, sources);  // past the end: nothing more shown
    EXPECT_TRUE(shownFrames(steps).empty());
}

TEST(AnimatedSpriteClick, WithoutAnimationTheCallbackGetsTheSpritesOwnId)
{
    AnimatedSprite sprite;
    sprite.id = 9;
    std::vector<std::pair<std::vector<EFCT*>*, uint8_t>> calls;
    sprite.callback = [&](std::vector<EFCT*>* list, uint8_t id) { calls.push_back({list, id}); };
    // With no record, the callback gets a null list and the sprite's own id.
    sprite.click();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, nullptr);
    EXPECT_EQ(calls[0].second, 9);

    SpriteAnimation record;
    record.spriteId = 3;
    sprite.animation = &record;
    sprite.click();  // mode 0: at once, with the record's id
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].second, 3);

    AnimatedSprite silent;
    silent.click();  // no callback: nothing happens
}

TEST(AnimatedSpriteFrames, NoRecordDrawsNothing)
{
    AnimatedSprite sprite;
    // Without a record, no steps come back, not even the still frame.
    EXPECT_TRUE(sprite.stepFrames(true, 4, {0, 1, 2}).empty());
}

} // namespace
