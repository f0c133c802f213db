// Arbitrary bytes as an option screens file, then a walk over every record the
// way the scenes and shots use them.
#include "formats/HXOption.h"

#include <cstddef>
#include <cstdint>

namespace {

volatile uint32_t sink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HXOption options;
    options.parse(data, size);
    for (const auto& [id, screen] : options.screens) {
        if (screen->tune) sink = (*screen->tune)[0];
        if (screen->background) {
            if (screen->background->palette) sink = (*screen->background->palette)[0];
            for (const OptionPair* shape : screen->background->shapes) sink = (*shape)[0];
        }
        if (screen->foreground)
            for (const auto& [spriteId, sprite] : screen->foreground->sprites) {
                if (sprite->label) sink = static_cast<uint32_t>(sprite->label->size());
                if (sprite->rect) sink = (*sprite->rect)[2] - (*sprite->rect)[0];
                if (sprite->quad)
                    for (size_t i = 0; i < 8; i += 2)
                        if ((*sprite->quad)[i] == 0 || (*sprite->quad)[i + 1] == 200) __builtin_trap();
                // A present sequence always has a frame to step to.
                if (sprite->sequence && sprite->sequence->empty()) __builtin_trap();
                if (sprite->sequence) sink = (*sprite->sequence)[sink % sprite->sequence->size()];
            }
        for (const OptionPair* extra : screen->extras) sink = (*extra)[1];
    }
    for (const auto& [id, shot] : options.shots) {
        for (const OptionShotLayer* layer : shot->layers) sink = layer->kind + layer->bytes[0];
        for (const OptionPair* palette : shot->palettes) sink = (*palette)[0];
    }
    return 0;
}
