// Conversation scripts come from the game data: read one (exploded first when
// it is imploded, as the player does), then show every frame it made.
#include "data/PkwareExplode.h"
#include "frontend/TKConvPlayer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Stops without presenting a fade.
class FuzzPlayer : public TKConvPlayer {
protected:
    void fadeAndStop() override { running = false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)quiet;

    std::vector<uint8_t> script(data, data + size);
    if (size >= 6 && data[4] == 0 && data[5] == 6) {
        size_t explodedSize = 0;
        std::unique_ptr<uint8_t[]> exploded(pkwareDecompress(data + 4, size - 4, explodedSize));
        script.assign(exploded.get(), exploded.get() + explodedSize);
    }
    ConvFrame::choicePending = false;
    FuzzPlayer player;
    player.setConversation(script.data(), script.size());
    // Every frame holds only what the script held.
    for (const auto& frame : player.queue)
        if ((frame->text && frame->text->size() > script.size() + 64) || frame->figures.size() > script.size() + 6)
            __builtin_trap();
    for (int shown = 0; shown < 16 && player.advance(); ++shown) {
        player.drawFrame();
        if (player.currentFrame) player.currentFrame->done = true;
        player.onChoice(nullptr, 1);
    }
    return 0;
}
