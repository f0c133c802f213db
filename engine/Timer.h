#pragma once
#include <memory>

// The process-wide frame timer that every consumer of time reads: the main
// loop ticks it once per pass, and readers take its frame delta once per
// frame. Each build installs its own implementation in Timer::instance(); the
// state and the read operations are shared here.
class Timer {
public:
    virtual ~Timer();

    // One frame of the main loop.
    virtual void tick() = 0;
    // Duration of the last frame, in seconds.
    virtual float frameDelta() const;
    // Sum of the frame deltas, in seconds.
    virtual double totalTime() const;
    virtual int frameCount() const;
    // Takes one fixed step out of the accumulator when it holds at least one.
    virtual bool consumeFixedStep();
    virtual float fixedStep() const;

    // Time accumulated towards fixed steps, in seconds.
    float accumulator() const { return accumulator_; }

    // The holder of the process-wide timer, empty until start-up stores one;
    // storing a timer deletes the one held before.
    static std::unique_ptr<Timer>& instance();

protected:
    Timer() = default;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Counts one frame of `delta` seconds into every total.
    void recordFrame(float delta);

    float frameDelta_ = 0.0f;
    float fixedStep_ = 1.0f / 30.0f;
    float accumulator_ = 0.0f;
    double totalTime_ = 0.0;
    int frameCount_ = 0;
};
