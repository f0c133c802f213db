#pragma once

namespace vftest {

// The settings the program reads, with the kind each reader asks for; the
// settings fuzz target and its seeds use the same list.
struct SettingsKey {
    const char* section;
    const char* key;
    char kind;  // 'i' integer, 'b' boolean, 's' string
};

inline constexpr SettingsKey settingsKeys[] = {
    {"Window", "width", 'i'},
    {"Window", "height", 'i'},
    {"Window", "fullscreen", 'b'},
    {"Input", "bindings_file", 's'},
    {"Game", "max_view_distance", 'i'},
    {"Game", "object_detail", 'i'},
    {"Game", "show_texture", 'b'},
    {"Game", "show_fog", 'b'},
    {"Game", "clouds_enabled", 'b'},
    {"Game", "world_detail", 'i'},
    {"Gameplay", "difficulty", 'i'},
    {"Video", "super_eagle_2x", 'b'},
    {"Video", "widescreen_ambilight", 'b'},
    {"Video", "ambilight_sample_width", 'i'},
    {"video", "fx_cpc_palette", 'b'},
    {"video", "fx_scanlines", 'b'},
    {"video", "fx_pixel_scale", 'i'},
    {"video", "fx_fxaa", 'b'},
};

} // namespace vftest
