#pragma once
#include <SDL_opengl.h>

// The GL 2.0 shader entry points that the post-processing pass uses. They are
// process-wide and fetched once a context is current; they live in their own
// namespace so that they never collide with the driver library's symbols of
// the same names.
namespace gl20 {
extern PFNGLCREATESHADERPROC glCreateShader;
extern PFNGLSHADERSOURCEPROC glShaderSource;
extern PFNGLCOMPILESHADERPROC glCompileShader;
extern PFNGLGETSHADERIVPROC glGetShaderiv;
extern PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog;
extern PFNGLDELETESHADERPROC glDeleteShader;
extern PFNGLCREATEPROGRAMPROC glCreateProgram;
extern PFNGLATTACHSHADERPROC glAttachShader;
extern PFNGLLINKPROGRAMPROC glLinkProgram;
extern PFNGLGETPROGRAMIVPROC glGetProgramiv;
extern PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog;
extern PFNGLDELETEPROGRAMPROC glDeleteProgram;
extern PFNGLUSEPROGRAMPROC glUseProgram;
extern PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation;
extern PFNGLUNIFORM1IPROC glUniform1i;
extern PFNGLUNIFORM1FPROC glUniform1f;
} // namespace gl20

// Looks the sixteen entry points up in the current context, in the order
// above. At the first one missing it prints "[GL] Failed to load: <name>" and
// returns false. A context older than GL 2.0 has none of them, whatever the
// lookup answers.
bool loadGlShaderFunctions();
