#pragma once
#include "data/IffChunk.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// The lines of text the cut-scenes show, read from the midgame file: per
// midgame key ("MG01", ...) the list of its texts, numbered in file order
// whatever group (DATA or SPOK) they came in.
class HXMidgame {
public:
    HXMidgame();

    // Reads a midgame file held in memory and adds its texts to the table;
    // nothing is ever removed. Damaged input is reported by the IFF reader.
    void parse(const uint8_t* data, size_t size);

    // The texts of a key; a key the file did not give is added with none.
    std::vector<std::string>& textsOf(const std::string& key) { return texts[key]; }

    // The midgame types read at the top level; any other is skipped whole.
    static constexpr const char* kMidgameKeys[] = {"MG01", "MG02", "MG05", "MG12", "MG15", "MG16",
                                                   "MG17", "MG20", "MG33", "MG34", "MG36"};

    std::unordered_map<std::string, std::vector<std::string>> texts;
    // The key of the midgame being read; empty outside one.
    std::string currentKey;

private:
    void parseMidgame(const std::string& key, const IffChunk& chunk);
    void parseGroup(const IffChunk& chunk);
    void parseText(const uint8_t* data, size_t size);
};
