#pragma once
#include <string>

// Names in the game's files are looked up without regard to case: they are
// kept upper-cased. Only ASCII letters change, so bytes of other code pages
// pass through as they are, whatever the locale.
inline std::string upperCased(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}
