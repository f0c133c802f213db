/*
 * Resolves the GL 2.0 shader and program entry points by name at run time into the function
 * pointers of namespace gl20, which start null. Each lookup goes through GlProcLookup, and a
 * context older than 2.0 makes every lookup count as failed. Loading stops at the first function
 * that cannot be found and names it on standard output.
 */
#include "display/GlShaderFunctions.h"

#include "platform/GlProcLookup.h"

#include <cstdio>

namespace gl20 {
// Set by loadGlShaderFunctions; when it returns false, the pointers after the missing function
// have not been fetched.
PFNGLCREATESHADERPROC glCreateShader = nullptr;
PFNGLSHADERSOURCEPROC glShaderSource = nullptr;
PFNGLCOMPILESHADERPROC glCompileShader = nullptr;
PFNGLGETSHADERIVPROC glGetShaderiv = nullptr;
PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog = nullptr;
PFNGLDELETESHADERPROC glDeleteShader = nullptr;
PFNGLCREATEPROGRAMPROC glCreateProgram = nullptr;
PFNGLATTACHSHADERPROC glAttachShader = nullptr;
PFNGLLINKPROGRAMPROC glLinkProgram = nullptr;
PFNGLGETPROGRAMIVPROC glGetProgramiv = nullptr;
PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog = nullptr;
PFNGLDELETEPROGRAMPROC glDeleteProgram = nullptr;
PFNGLUSEPROGRAMPROC glUseProgram = nullptr;
PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation = nullptr;
PFNGLUNIFORM1IPROC glUniform1i = nullptr;
PFNGLUNIFORM1FPROC glUniform1f = nullptr;
} // namespace gl20

namespace {

template <typename Fn>
bool fetch(const char* name, Fn& slot, bool available)
{
    // Without a 2.0 context the lookup is skipped and the slot set to null, so the message below
    // still names the function.
    slot = available ? reinterpret_cast<Fn>(GlProcLookup::get(name)) : nullptr;
    if (slot) return true;
    std::printf("[GL] Failed to load: %s\n", name);
    return false;
}

} // namespace

bool loadGlShaderFunctions()
{
    using namespace gl20;
    const bool available = GlProcLookup::contextVersionAtLeast(2, 0);
    // The && chain short-circuits: if glShaderSource is missing, nothing after it is fetched and
    // only its message is printed.
    return fetch("glCreateShader", glCreateShader, available) &&
           fetch("glShaderSource", glShaderSource, available) &&
           fetch("glCompileShader", glCompileShader, available) &&
           fetch("glGetShaderiv", glGetShaderiv, available) &&
           fetch("glGetShaderInfoLog", glGetShaderInfoLog, available) &&
           fetch("glDeleteShader", glDeleteShader, available) &&
           fetch("glCreateProgram", glCreateProgram, available) &&
           fetch("glAttachShader", glAttachShader, available) &&
           fetch("glLinkProgram", glLinkProgram, available) &&
           fetch("glGetProgramiv", glGetProgramiv, available) &&
           fetch("glGetProgramInfoLog", glGetProgramInfoLog, available) &&
           fetch("glDeleteProgram", glDeleteProgram, available) &&
           fetch("glUseProgram", glUseProgram, available) &&
           fetch("glGetUniformLocation", glGetUniformLocation, available) &&
           fetch("glUniform1i", glUniform1i, available) &&
           fetch("glUniform1f", glUniform1f, available);
}
