#pragma once
#include <array>
#include <memory>
#include <string>
#include <unordered_map>

class ShapeFont;

// The process-wide table of the game's shape fonts, keyed by each font's full
// DOS-style path (byte for byte, case-sensitive). Filled once by the loading
// job, then only read; the fonts live as long as the table. Loading again
// reloads each font in place, so pointers to the fonts stay valid.
class FontManager {
public:
    // The process-wide table, created on first use.
    static FontManager* instance();
    // Destroys the process-wide table (at exit).
    static void destroyInstance();

    FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Loads every font file of fontPaths that the asset manager finds, in
    // order, each a PAK of glyph shapes; a missing path is skipped silently.
    void loadFonts();
    // The font stored under the path. A path not in the table is added with
    // no font, and null is returned (then and on later lookups).
    ShapeFont* getFont(const char* path);

    static constexpr size_t FontCount = 31;
    static const std::array<const char*, FontCount> fontPaths;

    const std::unordered_map<std::string, ShapeFont*>& table() const { return fonts; }

    ~FontManager();

private:
    std::unordered_map<std::string, ShapeFont*> fonts;
    std::unordered_map<std::string, std::unique_ptr<ShapeFont>> ownedFonts;
};
