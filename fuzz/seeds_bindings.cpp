// Writes a seed corpus for fuzz_bindings into the folder given as argv[1]:
// the built-in bindings as the game writes them, and a few hand-made files.
#include "input/DefaultBindings.h"
#include "input/Keyboard.h"
#include "support/SeedCorpus.h"

#include <SDL2/SDL.h>

#include <iostream>

int main(int argc, char** argv)
{
    vftest::SeedCorpus corpus(argc, argv);
    if (!corpus.ok()) return 2;

    Keyboard keyboard;
    DefaultBindings::registerAll(keyboard);
    if (!keyboard.saveBindings((corpus / "default_bindings.cfg").string())) {
        std::cerr << "seeds_bindings: cannot write into " << corpus.folder() << "\n";
        return 1;
    }

    corpus.add("crlf.cfg", "8,0,-1,41,1\r\n2056,5,0,1,-1\r\n\r\n16,2,-1,0,0.5\r\n");
    corpus.add("joystick.cfg", "2055,7,0,0,1\n2022,6,3,2,1\n2056,7,0,1,-1.5e+00\n");
    corpus.add("junk.cfg", "# bindings\naction,type,device,code,scale\n8,0,-1\n9,0,-1,41,nan\n8abc,1;-1;1;1\n");
    corpus.add("ranges.cfg", "2147483647,0,-2147483648,41,3.4e38\n99999999999,0,0,0,1\n8,0,0,0,1e39\n");
    SDL_Quit();
    return corpus.finish();
}
