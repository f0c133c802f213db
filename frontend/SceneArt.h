#pragma once
#include "display/PalettedDisplay.h"

#include <cstddef>

// Constants several of the menu and scene files share: one definition, so
// that the files (which are compiled together in batches) agree and never
// define the same name twice.
namespace SceneArt {

inline constexpr int kWidth = PalettedDisplay::kWidth;
inline constexpr int kHeight = PalettedDisplay::kHeight;
// A palette range is read from at most this many bytes of its entry.
inline constexpr size_t kPaletteRangeBytes = 772;
// The small font of the menus and requesters.
inline constexpr const char* kSmallFontPath = "..\\..\\DATA\\FONTS\\SM-FONT.SHP";
// The pictures of the aircraft and weapons the viewer and the training
// menu show.
inline constexpr const char* kObjectViewerArtPath = "..\\..\\DATA\\GAMEFLOW\\OBJVIEW.PAK";

} // namespace SceneArt
