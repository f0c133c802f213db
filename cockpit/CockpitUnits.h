#pragma once

// Constants the instruments share: one definition, so that the files (which
// are compiled together in batches) agree and never define the same name
// twice.
namespace CockpitUnits {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kFeetPerMetre = 3.28084f;

} // namespace CockpitUnits
