// Writes a seed corpus for fuzz_config into the folder given as argv[1].
#include "support/IniWriter.h"
#include "support/SeedCorpus.h"
#include "support/SettingsKeys.h"

#include <string>

int main(int argc, char** argv)
{
    vftest::SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    // Every key the program reads, with a typical value of its kind.
    vftest::IniWriter all;
    const char* current = "";
    for (const vftest::SettingsKey& k : vftest::settingsKeys) {
        if (std::string(current) != k.section) all.section(current = k.section);
        all.entry(k.key, k.kind == 'i' ? "640" : k.kind == 'b' ? "on" : "keys.cfg");
    }
    corpus.add("all_keys.ini", all.text());

    // The edge values the readers tell apart.
    corpus.add("edges.ini",
              vftest::IniWriter()
                  .section("WINDOW")
                  .entry("Width", "0x400")
                  .entry("height", "640x480")
                  .entry("fullscreen", "Off")
                  .section("Input")
                  .entry("bindings_file", "")
                  .section("Game")
                  .entry("max_view_distance", "-2147483648")
                  .entry("object_detail", "0x")
                  .entry("world_detail", std::string(70, '9'))
                  .text());

    // Byte-order mark, CRLF line ends, comments, repeats and stray lines.
    corpus.add("layout.ini",
              "\xEF\xBB\xBF" + vftest::IniWriter()
                                   .lineEnd("\r\n")
                                   .line("; comment")
                                   .section("video")
                                   .entry("fx_pixel_scale", "2")
                                   .entry("fx_pixel_scale", "3")
                                   .line("[unterminated")
                                   .line("=value without key")
                                   .line("key without value")
                                   .text());
    return corpus.finish();
}
