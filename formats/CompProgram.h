#pragma once
#include "data/IffChunk.h"
#include "formats/CompInstruction.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A camera program: a small script that moves a camera around the player's
// aircraft for a cinematic view and then hands over to a named view.
struct CompProgram {
    std::string name;  // the sequence camera made for the program carries it
    uint16_t firstWord = 0;
    uint32_t firstLong = 0;
    int16_t secondWord = 0;
    int32_t secondLong = 0;
    uint16_t thirdWord = 0;
    uint16_t fourthWord = 0;
    std::vector<CompInstruction> instructions;  // the end instruction included
    std::string handoffName;                    // the view named by the end instruction

    // The 28 bytes before the first instruction.
    static constexpr size_t kHeaderSize = 28;

    // Reads one program chunk: the header, then instructions up to and
    // including the end instruction (bytes after it are not read) or to the
    // end of the chunk.
    static CompProgram read(const IffChunk& chunk);

    // Prints the program's listing on standard output: its header, then one
    // line per instruction with its arguments as read, and for three or four
    // arguments the same numbers in the camera's world axes.
    void dump() const;
};
