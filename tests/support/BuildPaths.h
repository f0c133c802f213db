#pragma once
// Where this build's tree and outputs are. The paths are written into one
// generated source file of the build folder (see tests/CMakeLists.txt), not
// onto the compile lines: every other file then compiles to the same
// command in any clone, and a compiler cache serves a fresh clone.
#include <filesystem>

namespace vftest {

// The source tree (the clone).
std::filesystem::path sourceDir();
// The build folder.
std::filesystem::path buildDir();
// Where the build puts its programs.
std::filesystem::path binDir();
// The test OpenXR runtime: its manifest and its library.
std::filesystem::path xrRuntimeJson();
std::filesystem::path xrRuntimeLibrary();

} // namespace vftest
