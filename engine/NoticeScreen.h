#pragma once
#include "engine/IActivity.h"

#include <cstdint>
#include <string>
#include <vector>

// The notice of start-up, shown while the game runs: the lines saying which
// file the game could not use, over a black screen, in place of something
// the player asked for (a flight whose mission cannot be flown). It stays
// for kShowMilliseconds, or until the first mouse button is released or a
// leave key pressed, and then gives the screen back to the activity below.
class NoticeScreen : public IActivity {
public:
    // The last line of every notice: what the player can do about it.
    static constexpr const char* kCopyTheFiles =
        "Copy the game's files into ./assets, or its disc image TK.DAT beside the program.";
    static constexpr uint64_t kShowMilliseconds = 8000;

    // `lines` are printed once on the console as well, as start-up does.
    explicit NoticeScreen(std::vector<std::string> lines);
    ~NoticeScreen() override;

    void init() override;
    void runFrame() override;

    const std::vector<std::string>& lines() const { return lines_; }

private:
    void close();

    std::vector<std::string> lines_;
    uint64_t shownSince_ = 0;
    bool closing_ = false;
};
