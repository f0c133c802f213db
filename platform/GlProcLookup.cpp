/*
 * Resolves GL entry points through a replaceable lookup held in one static, falling back to SDL's
 * when that lookup is empty. It also reads the context's GL_VERSION text to compare versions:
 * contextVersionAtLeast parses it with parseVersion, which reads the major and minor numbers with
 * readNumber.
 */
#include "platform/GlProcLookup.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>
#include <utility>

namespace {

GlProcLookup::Lookup& currentLookup()
{
    static GlProcLookup::Lookup lookup;
    return lookup;
}

bool readNumber(const char*& p, int& value)
{
    if (*p < '0' || *p > '9') return false;
    long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // Capping each number at 1000 keeps the accumulator from overflowing on a long run of
        // digits; such a text counts as unreadable.
        if (v > 1000) return false;
        ++p;
    }
    value = static_cast<int>(v);
    return true;
}

} // namespace

void* GlProcLookup::get(const char* name)
{
    if (!name) return nullptr;
    const Lookup& lookup = currentLookup();
    if (lookup) return lookup(name);
    return SDL_GL_GetProcAddress(name);
}

void GlProcLookup::setLookup(Lookup lookup)
{
    currentLookup() = std::move(lookup);
}

bool GlProcLookup::parseVersion(const char* text, int& major, int& minor)
{
    if (!text) return false;
    const char* p = text;
    static const char esPrefix[] = "OpenGL ES ";
    if (std::strncmp(p, esPrefix, sizeof esPrefix - 1) == 0) p += sizeof esPrefix - 1;
    int ma = 0;
    int mi = 0;
    if (!readNumber(p, ma) || *p != '.') return false;
    ++p;
    if (!readNumber(p, mi)) return false;
    major = ma;
    minor = mi;
    return true;
}

bool GlProcLookup::contextVersionAtLeast(int major, int minor)
{
    if (!SDL_GL_GetCurrentContext()) return false;
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int ma = 0;
    int mi = 0;
    if (!parseVersion(text, ma, mi)) return false;
    // For example "4.6.0" tested against 4.5: 4 equals 4 and 6 is at least 5, so the result is
    // true.
    return ma > major || (ma == major && mi >= minor);
}
