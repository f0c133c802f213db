#pragma once
#include <cstdint>

// One gameflow effect record: an opcode and its value. A list of them is an
// effect list (run by the gameflow interpreter) or a requirement list (the
// opcode is the requirement kind, the low byte of the value a career flag id).
struct EFCT {
    uint8_t opcode = 0;
    uint16_t value = 0;
};
