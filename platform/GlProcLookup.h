#pragma once
#include <functional>

// Finds OpenGL entry points beyond GL 1.1 in the current context, the job
// wglGetProcAddress does on Windows, here through SDL. On X11 the lookup
// hands back a non-null stub even for names the driver lacks, so a null
// answer cannot be relied on to mean "missing": callers first ask the
// context's version (contextVersionAtLeast) and only then look entry points
// up. Tests replace the lookup to make an entry point missing.
class GlProcLookup {
public:
    using Lookup = std::function<void*(const char* name)>;

    // The entry point named `name`, or null. Needs a current GL context.
    static void* get(const char* name);

    // Replaces the lookup (an empty function restores SDL's).
    static void setLookup(Lookup lookup);

    // True when the current context's GL_VERSION is at least major.minor;
    // false without a current context or with an unreadable version text.
    static bool contextVersionAtLeast(int major, int minor);

    // Reads "major.minor" at the start of a GL_VERSION text (OpenGL ES texts
    // start with "OpenGL ES "). False when the text holds no version.
    static bool parseVersion(const char* text, int& major, int& minor);
};
