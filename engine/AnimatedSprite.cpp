/*
 * Runs the 2D screens' clickable sprites, which draw into the shared paletted display's surface.
 * The clock is read as Clock::ticks() divided by ten. draw first asks takeAdvance whether enough
 * ticks have passed, then has stepFrames choose the shapes and move the shared SpriteAnimation
 * record on, and draws them at the still frame's anchor or at their own positions.
 * checkRequirements folds the record's EFCT entries over a flag map from left to right to set
 * visibility. click either starts the click animation, whose end stepFrames reports through the
 * callback, or runs the callback at once.
 */
#include "engine/AnimatedSprite.h"

#include "data/RLEShape.h"
#include "data/ShapeSet.h"
#include "platform/Clock.h"
#include "display/IndexedSurface.h"
#include "display/PalettedDisplay.h"
#include "engine/EFCT.h"

namespace {

uint32_t nowInTicks()
{
    // Truncated to 32 bits; the counter may wrap.
    return static_cast<uint32_t>(Clock::ticks() / 10);
}

} // namespace

AnimatedSprite::AnimatedSprite()
    : timeBase(nowInTicks()), display(PalettedDisplay::instance())
{
}

bool AnimatedSprite::takeAdvance(uint32_t nowTicks)
{
    // Unsigned subtraction keeps the elapsed time right across a wrap; with base 100, tick 112
    // does not advance and 113 does.
    if (nowTicks - timeBase > 12) {
        timeBase = nowTicks;
        return true;
    }
    return false;
}

std::vector<AnimatedSprite::DrawStep> AnimatedSprite::stepFrames(bool advance, size_t shapeCount,
                                                                 const std::vector<uint8_t>& sourceIndices)
{
    std::vector<DrawStep> steps;
    SpriteAnimation* record = animation;
    if (!record) return steps;
    // When not advancing, the index is left where it is.
    const uint8_t step = advance ? 1 : 0;
    // Whenever a record exists, shape 0 comes first at the anchor.
    steps.push_back({0, true});

    if (shapeCount > 1 && record->frames) {
        const std::vector<uint8_t>& frames = *record->frames;
        // An index at or past the end is a fault of the data: the sprite
        // stays where it is.
        if (record->frameIndex >= frames.size()) return steps;
        steps.push_back({frames[record->frameIndex], true});
        // The index wraps at the list's length taken modulo 256 (the index is
        // a byte); a list of 256 or 512 entries gives 0 there, and then the
        // index wraps as the byte it is instead of dividing by zero.
        size_t wrap = frames.size() % 256;
        if (wrap == 0) wrap = 256;
        record->frameIndex = static_cast<uint8_t>((size_t{record->frameIndex} + step) % wrap);
        return steps;
    }
    // A frame list over a set of one shape or fewer, or one source index or fewer, shows only the
    // still frame.
    if (record->frames || sourceIndices.size() <= 1) return steps;

    const size_t n = sourceIndices.size();
    if (record->mode == 0) {
        // Looping starts again at index 1, not 0; with four indices it shows 1, 2, 3, 1 and so on.
        if (record->frameIndex >= n) record->frameIndex = 1;
        steps.push_back({sourceIndices[record->frameIndex], true});
        record->frameIndex = static_cast<uint8_t>(record->frameIndex + step);
    } else if (record->mode == 1) {
        // In mode 1 frames go at their own positions, and an index past the end draws nothing
        // more; modes other than 0 and 1 show only the still frame.
        if (record->frameIndex < n) steps.push_back({sourceIndices[record->frameIndex], false});
        if (record->clickAnimationRunning) {
            record->frameIndex = static_cast<uint8_t>(record->frameIndex + step);
            // With five indices, moving from 3 to 4 reaches n - 1 and passes the record's effects
            // and sprite id to the callback.
            if (record->frameIndex >= n - 1 && callback) callback(record->effects, record->spriteId);
        }
    }
    return steps;
}

void AnimatedSprite::draw()
{
    // The time base restarts even when nothing is drawn.
    const bool advance = takeAdvance(nowInTicks());
    if (!animation || !display) return;
    ShapeSet* set = animation->shapes;
    const size_t count = set ? set->count() : 0;
    static const std::vector<uint8_t> noIndices;
    const std::vector<uint8_t>& indices = set ? set->sourceIndex : noIndices;
    const std::vector<DrawStep> steps = stepFrames(advance, count, indices);
    // Without a set nothing is drawn, although stepFrames has already moved the record on.
    if (steps.empty() || !set) return;

    RLEShape* still = set->getShape(0);
    // Both anchor coordinates are taken only when the still frame's left is negative: left -10 and
    // top -5 give (10, 5), otherwise (0, 0).
    const int32_t anchorX = still && still->left < 0 ? -still->left : 0;
    const int32_t anchorY = still && still->left < 0 ? -still->top : 0;
    for (const DrawStep& s : steps) {
        RLEShape* shape = set->getShape(s.shapeIndex);
        if (!shape) continue;
        if (s.atAnchor) {
            // Anchored shapes have their stored position overwritten; the others keep their own.
            shape->x = anchorX;
            shape->y = anchorY;
        }
        display->surface().drawShape(shape);
    }
}

bool AnimatedSprite::checkRequirements(const std::unordered_map<uint8_t, bool>& flags)
{
    // With no record or no requirements the sprite is always visible.
    if (!animation || !animation->requirements) {
        visible = true;
        return true;
    }
    bool result = true;
    bool first = true;
    bool joinIsAnd = true;
    for (const EFCT* record : *animation->requirements) {
        if (record) {
            const uint8_t kind = record->opcode;
            const auto found = flags.find(static_cast<uint8_t>(record->value & 0xFF));
            // Entries whose flag is absent or whose opcode is above 3 change neither the result
            // nor the join.
            if (found != flags.end() && kind <= 3) {
                // Opcodes 0 and 2 negate the flag, 1 and 3 take it as is; 0 and 1 join the next
                // term with AND, 2 and 3 with OR.
                const bool term = (kind == 0 || kind == 2) ? !found->second : found->second;
                const bool termJoinIsAnd = kind <= 1;
                if (first) {
                    result = term;
                    first = false;
                } else if (!joinIsAnd && result) {
                    // OR with a true result stays true.
                } else if (joinIsAnd && !result) {
                    // AND with a false result stays false.
                } else {
                    result = term;
                }
                joinIsAnd = termJoinIsAnd;
            }
        }
        // For example, a first entry with opcode 0 on a flag set to true makes the result false
        // with an AND pending, so the loop stops and the sprite is hidden.
        if (!result && joinIsAnd) break;
    }
    visible = result;
    return result;
}

void AnimatedSprite::click()
{
    // Here the callback is not run; stepFrames runs it when the animation nears its end.
    if (animation && animation->mode != 0) {
        animation->clickAnimationRunning = 1;
        return;
    }
    if (!callback) return;
    // Without a record the callback gets null effects and the sprite's own id.
    if (animation)
        callback(animation->effects, animation->spriteId);
    else
        callback(nullptr, id);
}
