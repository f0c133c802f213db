/*
 * Holds the shared frame counters and the fixed-step accumulator; recordFrame is the only writer
 * here.
 */
#include "engine/Timer.h"

Timer::~Timer() = default;

float Timer::frameDelta() const
{
    return frameDelta_;
}

double Timer::totalTime() const
{
    return totalTime_;
}

int Timer::frameCount() const
{
    return frameCount_;
}

bool Timer::consumeFixedStep()
{
    // With 0.05 s accumulated and a step of 1/30 s, one step is taken and about 0.0167 s stays, so
    // the next call returns false.
    if (fixedStep_ <= accumulator_) {
        accumulator_ -= fixedStep_;
        return true;
    }
    return false;
}

float Timer::fixedStep() const
{
    return fixedStep_;
}

std::unique_ptr<Timer>& Timer::instance()
{
    static std::unique_ptr<Timer> holder;
    return holder;
}

void Timer::recordFrame(float delta)
{
    frameCount_ += 1;
    frameDelta_ = delta;
    totalTime_ += delta;
    accumulator_ += delta;
}
