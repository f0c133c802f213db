#pragma once
#include <cstdint>

class AssetManager;

namespace vftest {

class TreWriter;

// A small campaign for the gameflow screen, written by our writers: the
// gameflow and option screens files, the option archives, the option font
// and the campaign music.
//
// Mission 0 runs SETFLAG 10 and shows scene 40 over a backdrop that fills
// the frame (colour kBackdropColour, red in the scene's palette). Its
// sprites, by id, rectangle (x1, y1, x2, y2), label and list:
//   1 (50,50,100,80) "Briefing!!" SETFLAG 1     2 (150,50,200,80) "Scene" shows scene 41
//   3 (50,100,100,130) "Load" opens the load dialog
//   4 (200,100,250,130) "Tune" SETFLAG 4, tune 4 (the sprite's TUNE)
//   5 (250,10,300,40) "Hidden" needs flag 99 (kind 1)
//   8 (100,150,140,170) "Fly" MIS2 1, FLY MISSION 0 ("TEMPLATE")
//   9 ledger, 10 kill board, 11 catalogue, at (150|200|250,150)-(+40,170)
// Scene 29 holds a save sprite 6 at (10,10,60,60); scene 41 a sprite 7 there
// that shows scene 40 again. Mission 1 runs SETFLAG 20 and shows scene 41,
// whose sprite 7 sets flag 21. Option screens 15, 30 and 128 have an exit
// sprite 40 at (0,0,30,30); screen 15 also the flight exit 12 at
// (280,170,319,199). The campaign music has three sets of three tunes.
namespace campaign {

constexpr uint8_t kBackdropColour = 20;
constexpr uint8_t kSpriteColour = 31;

void write(TreWriter& tre);
// Points the asset manager's gameflow, option file and option archive paths
// where write puts them.
void usePaths(AssetManager* assets);

} // namespace campaign

} // namespace vftest
