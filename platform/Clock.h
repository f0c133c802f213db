#pragma once
#include <chrono>
#include <cstdint>

// Every read of wall-clock time in the engine goes through this clock, so that
// timed behaviour can be tested without sleeping: in manual mode the clock
// stands still until a test advances it, and delay() advances it instead of
// sleeping.
class Clock {
public:
    // Milliseconds since the clock was first used.
    static uint64_t ticks();
    // A high-resolution counter and its frequency in counts per second.
    static uint64_t performanceCounter();
    static uint64_t performanceFrequency();
    // The counter in seconds.
    static double seconds();
    // Waits `ms` milliseconds (in manual mode: moves the clock on by `ms`).
    static void delay(uint32_t ms);

    // Test control.
    static void setManual(bool manual);
    static bool isManual();
    static void advance(std::chrono::nanoseconds by);
    static void advanceMs(double ms);
};
