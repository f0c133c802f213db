# The game's code lives in one static library that both game builds, the tests
# and the benchmarks link: what is tested is what ships.
#
#  - vantorfall_core: subsystems 1 to 8, the platform layer and game/ (the
#    composition root), shared by both builds.
#  - vantorfall_vrcore: vr/ without its main, linked into vantorfall_vr.
#  - vantorfall_desktopcore: desktop/ without its main.
# Program entry points (vr/main.cpp, desktop/main.cpp) are never in a library.

set(VF_SHARED_DIRS platform data engine display input formats audio career render flight mission cockpit sortie frontend game)
set(VF_CORE_SOURCES "")
foreach(dir IN LISTS VF_SHARED_DIRS)
  file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  list(APPEND VF_CORE_SOURCES ${dir_sources})
endforeach()

file(GLOB_RECURSE VF_VR_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/vr/*.cpp")
list(FILTER VF_VR_SOURCES EXCLUDE REGEX "/vr/main\\.cpp$")

file(GLOB_RECURSE VF_DESKTOP_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/desktop/*.cpp")
list(FILTER VF_DESKTOP_SOURCES EXCLUDE REGEX "/desktop/main\\.cpp$")

function(vf_library name)
  set(sources ${ARGN})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    set(scope INTERFACE)
  endif()
  set(VF_LIB_SCOPE ${scope} PARENT_SCOPE)
endfunction()

# Files that include X11's headers are compiled on their own: X11 defines
# macros under common words (None, Status, Bool, Always ...) that would
# rewrite the files after them in a batch.
vf_batch_library_sources(VF_CORE_SOURCES core ${VF_UNITY_BATCH_SIZE}
  SOURCES ${VF_CORE_SOURCES}
  ALONE "/platform/XrGraphicsBinding\\.cpp$")
vf_library(vantorfall_core ${VF_CORE_SOURCES})
vf_batch_warnings(vantorfall_core)
target_include_directories(vantorfall_core SYSTEM ${VF_LIB_SCOPE} "${SIMPLEINI_INCLUDE_DIR}" "${IMGUI_INCLUDE_DIR}/imgui")
target_link_libraries(vantorfall_core ${VF_LIB_SCOPE}
  PkgConfig::SDL2 PkgConfig::SDL2_MIXER PkgConfig::SDL2_TTF
  OpenGL::GL OpenSSL::Crypto Boost::filesystem Threads::Threads ${X11_LIBRARIES})

if(VF_VR_SOURCES)
  list(APPEND VF_VR_SOURCES ${IMGUI_BACKEND_DIR}/imgui_impl_sdl.cpp ${IMGUI_BACKEND_DIR}/imgui_impl_opengl2.cpp)
endif()
vf_library(vantorfall_vrcore ${VF_VR_SOURCES})
target_include_directories(vantorfall_vrcore SYSTEM ${VF_LIB_SCOPE} "${IMGUI_INCLUDE_DIR}/imgui" "${IMGUI_INCLUDE_DIR}/imgui/backends")
target_link_libraries(vantorfall_vrcore ${VF_LIB_SCOPE} vantorfall_core PkgConfig::OPENXR ${IMGUI_LIBRARY} ${STB_LIBRARY})

vf_library(vantorfall_desktopcore ${VF_DESKTOP_SOURCES})
target_link_libraries(vantorfall_desktopcore ${VF_LIB_SCOPE} vantorfall_core)

if(EXISTS "${CMAKE_SOURCE_DIR}/vr/main.cpp")
  add_executable(vantorfall_vr "${CMAKE_SOURCE_DIR}/vr/main.cpp")
  target_link_libraries(vantorfall_vr PRIVATE vantorfall_vrcore)
endif()
if(EXISTS "${CMAKE_SOURCE_DIR}/desktop/main.cpp")
  add_executable(vantorfall "${CMAKE_SOURCE_DIR}/desktop/main.cpp")
  target_link_libraries(vantorfall PRIVATE vantorfall_desktopcore)
endif()
