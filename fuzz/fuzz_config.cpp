// Settings text of any shape: parsing and every reader must neither crash,
// hang nor read out of bounds, and the in-memory setter must still work on
// whatever the text left in the document.
#include "data/Config.h"
#include "tests/support/SettingsKeys.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Config config;
    config.loadFromMemory(reinterpret_cast<const char*>(data), size);
    for (const vftest::SettingsKey& k : vftest::settingsKeys) {
        volatile int number = config.getInt(k.section, k.key, 1);
        volatile bool flag = config.getBool(k.section, k.key, true);
        volatile size_t length = config.getString(k.section, k.key, "none").size();
        (void)number;
        (void)flag;
        (void)length;
    }
    config.setInt("Window", "width", INT_MIN);
    if (config.getInt("WINDOW", "Width", 0) != INT_MIN) __builtin_trap();
    return 0;
}
