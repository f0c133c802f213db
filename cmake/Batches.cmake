# Batched compiles (a unity build of our own): several source files share one
# compiler run, so that the headers they all include (the standard library,
# SDL, GoogleTest, the game's own) are read and compiled once per batch instead
# of once per file. Most of a file's compile time here is those headers.
#
# Each batch is a generated file that includes its files by their path from
# the source folder, found through the include path: the compiler sees (and
# ccache, its base folder set, hashes) the same text in every clone, wherever
# it is, and so reuses what an earlier run compiled. (CMake's own unity build
# includes the files by absolute path.)
#
# Files in one batch share one translation unit: file-local helpers and types
# go in an anonymous namespace with names distinct across the batch (or in a
# namespace named after the file), and a macro a file defines is undefined
# where it stops being needed.

# vf_batch_sources(<out-var> <name> <size> <sources>...)
#
# Sets <out-var> to the batch files for <sources>, in their order, <size>
# files per batch, written to <binary dir>/batches/<name>_<n>.cpp. A batch is
# rewritten only when its list changes, so that a reconfigure recompiles
# nothing.
function(vf_batch_sources out name size)
  set(sources ${ARGN})
  list(LENGTH sources total)
  set(batches "")
  set(content "")
  set(count 0)
  set(taken 0)
  foreach(src IN LISTS sources)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
    string(APPEND content "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR taken "${taken} + 1")
    if(count EQUAL size OR taken EQUAL total)
      list(LENGTH batches done)
      set(batch "${CMAKE_CURRENT_BINARY_DIR}/batches/${name}_${done}.cpp")
      file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}")
      list(APPEND batches "${batch}")
      set(content "")
      set(count 0)
    endif()
  endforeach()
  set(${out} ${batches} PARENT_SCOPE)
endfunction()

# vf_batch_library_sources(<out-var> <name> <size> SOURCES <files>...
#                          [ALONE <regex>...])
#
# The sources of a library, batched: the files of one folder (platform/,
# mission/, tests/support/ ...) batch together, so that a file added to one
# folder changes only that folder's batches; files matching an
# ALONE regex are compiled on their own. Returns the sources unchanged when
# VF_UNITY_BUILD is off.
function(vf_batch_library_sources out name size)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "SOURCES;ALONE")
  if(NOT VF_UNITY_BUILD)
    set(${out} ${arg_SOURCES} PARENT_SCOPE)
    return()
  endif()
  set(alone "")
  set(groups "")
  foreach(src IN LISTS arg_SOURCES)
    set(single FALSE)
    foreach(regex IN LISTS arg_ALONE)
      if(src MATCHES "${regex}")
        set(single TRUE)
      endif()
    endforeach()
    if(single)
      list(APPEND alone "${src}")
      continue()
    endif()
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
    get_filename_component(group "${rel}" DIRECTORY)
    string(REPLACE "/" "_" group "${group}")
    if(NOT DEFINED files_${group})
      list(APPEND groups "${group}")
    endif()
    list(APPEND files_${group} "${src}")
  endforeach()
  set(result ${alone})
  foreach(group IN LISTS groups)
    vf_batch_sources(batches "${name}_${group}" ${size} ${files_${group}})
    list(APPEND result ${batches})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# vf_batch_warnings(<target>)
#
# GCC warns of a class that derives from (or holds) a type of an anonymous
# namespace when the class is defined in an included file; in a batch every
# file is an included file. A build of single files never warns of these.
function(vf_batch_warnings target)
  if(VF_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
