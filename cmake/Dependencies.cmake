# Every dependency comes from a Debian package (scripts/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
set(OpenGL_GL_PREFERENCE LEGACY)
find_package(OpenGL REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(Boost REQUIRED COMPONENTS filesystem)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(OPENXR REQUIRED IMPORTED_TARGET openxr)
find_package(X11 REQUIRED)

# SimpleIni is a single header.
find_path(SIMPLEINI_INCLUDE_DIR SimpleIni.h REQUIRED)

# Dear ImGui: the library from the package, its SDL2 and OpenGL2 back-ends
# compiled from the sources the package ships as examples.
find_library(IMGUI_LIBRARY imgui REQUIRED)
# The packaged ImGui uses the system stb for its font atlas.
find_library(STB_LIBRARY stb REQUIRED)
find_path(IMGUI_INCLUDE_DIR imgui/imgui.h REQUIRED)
set(IMGUI_BACKEND_DIR /usr/share/doc/libimgui-dev/examples/backends)

if(VF_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VF_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# LLVM's linker (Debian's lld, from scripts/install-deps) when the compiler
# takes it: it links the test, benchmark and fuzz programs, each holding the
# whole game library with its debug information, in a fraction of the time
# of the default linker. Without it the default linker does the same job.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VF_HAVE_LLD)
if(VF_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
