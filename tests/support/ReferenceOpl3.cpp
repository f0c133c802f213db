/*
 * Wraps the library's opl3_chip in a private Chip struct, so the header needs no library types.
 * Each method passes the chip's state to the matching OPL3_ call. The constructor resets at 44100
 * Hz, so a new object can generate before any reset.
 */
#include "support/ReferenceOpl3.h"

extern "C" {
#include <adplug/nukedopl.h>
}

namespace vftest {

struct ReferenceOpl3::Chip {
    opl3_chip state;
};

ReferenceOpl3::ReferenceOpl3() : chip(std::make_unique<Chip>())
{
    reset(44100);
}

ReferenceOpl3::~ReferenceOpl3() = default;

void ReferenceOpl3::reset(uint32_t outputRate)
{
    OPL3_Reset(&chip->state, outputRate);
}

void ReferenceOpl3::writeRegister(uint16_t reg, uint8_t value)
{
    OPL3_WriteReg(&chip->state, reg, value);
}

void ReferenceOpl3::generateChipSample(int16_t out[2])
{
    // Room for four outputs in case the library writes more than two.
    Bit16s buffer[4] = {};
    OPL3_Generate(&chip->state, buffer);
    out[0] = buffer[0];
    out[1] = buffer[1];
}

void ReferenceOpl3::generate(int16_t* buffer, size_t frames)
{
    // The frame count is narrowed to the library's 32-bit type.
    OPL3_GenerateStream(&chip->state, buffer, Bit32u(frames));
}

} // namespace vftest
