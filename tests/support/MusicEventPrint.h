#pragma once
#include <ostream>

#include "audio/MusicEvent.h"

// Music events read as {type, tune, from, transition, value} in failure
// messages. Beside the event's type (the global namespace), where
// GoogleTest's printer looks for it.
inline void PrintTo(const MusicEvent& e, std::ostream* os)
{
    *os << "{" << e.type << ", " << e.tune << ", " << e.from << ", " << e.transition << ", " << e.value << "}";
}
