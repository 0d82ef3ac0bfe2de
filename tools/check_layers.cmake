# Checks that the folders under src/ and under host/ form layers: a file
# includes only files of its own folder or of a folder below it, each include
# naming its folder ("settings/uSettings.h"). Run by ctest (SourceLayers):
#   cmake -DSOURCE_DIR=<checkout> -P tools/check_layers.cmake
# The order of src/, bottom first: the host's records, the shapes and their
# meshes, the arithmetic roads, the kernels written once per road, the
# settings, the normals, the noise, the execute passes, the entry points, the
# C library. The reference form sits on top: it may read every layer, and no
# layer reads it.
cmake_minimum_required(VERSION 3.25)
set(LAYERS grid shapes roads kernels settings normals noise displace plugin library reference)

# The stand-in host's, bottom first: what every job uses (errors, names,
# clean-up on signals, versions, message text), the grids and settings files
# it reads, the file formats, the all-or-nothing outputs, the call and its
# commands, then its two front ends, the browser preview and the command line.
# The stub plug-in of the tests stands apart: it reads src/ alone. Everything
# in src/ lies below all of host/, and host/main.cpp above it.
set(HOST_LAYERS base inputs formats outputs call view cli stub)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()

# Appends to FAULTS every include in TREE (a folder of SOURCE_DIR) that leaves
# the layers named in the list variable LAYERS_VAR. BELOW_VAR names the layers
# of another tree that lie below all of this one; TOP_FILES says whether files
# at the tree's root are its top, above every folder.
function(check_tree TREE LAYERS_VAR BELOW_VAR TOP_FILES)
  set(ORDER ${${LAYERS_VAR}})
  set(BELOW ${${BELOW_VAR}})
  file(GLOB_RECURSE FILES RELATIVE ${SOURCE_DIR}/${TREE}
       ${SOURCE_DIR}/${TREE}/*.h ${SOURCE_DIR}/${TREE}/*.cpp ${SOURCE_DIR}/${TREE}/*.inc)
  set(FOUND "")
  foreach(FILE ${FILES})
    if(FILE MATCHES "/")
      string(REGEX MATCH "^[^/]+" FOLDER ${FILE})
      list(FIND ORDER ${FOLDER} RANK)
      if(RANK EQUAL -1)
        string(APPEND FOUND "  ${TREE}/${FILE}: folder ${FOLDER} has no place in the layers\n")
        continue()
      endif()
    elseif(TOP_FILES)
      list(LENGTH ORDER RANK)
    else()
      string(APPEND FOUND "  ${TREE}/${FILE}: lies outside every layer\n")
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${TREE}/${FILE} INCLUDES REGEX "^#include \"")
    foreach(LINE ${INCLUDES})
      if(NOT LINE MATCHES "^#include \"([^/\"]+)/")
        string(APPEND FOUND "  ${TREE}/${FILE}: ${LINE} names no folder\n")
        continue()
      endif()
      set(INCLUDED ${CMAKE_MATCH_1})
      list(FIND ORDER ${INCLUDED} INCLUDED_RANK)
      if(INCLUDED_RANK EQUAL -1)
        if(NOT INCLUDED IN_LIST BELOW)
          string(APPEND FOUND "  ${TREE}/${FILE}: includes ${INCLUDED}/, which has no place in the layers\n")
        endif()
      elseif(INCLUDED_RANK GREATER RANK)
        string(APPEND FOUND "  ${TREE}/${FILE}: includes ${INCLUDED}/, a layer above it\n")
      endif()
    endforeach()
  endforeach()
  set(FAULTS "${FAULTS}${FOUND}" PARENT_SCOPE)
endfunction()

set(FAULTS "")
set(NOTHING "")
check_tree(src LAYERS NOTHING FALSE)
check_tree(host HOST_LAYERS LAYERS TRUE)
if(FAULTS)
  message(FATAL_ERROR "the sources are not layered:\n${FAULTS}")
endif()
message(STATUS "src/ is layered: ${LAYERS}")
message(STATUS "host/ is layered: ${HOST_LAYERS}")
