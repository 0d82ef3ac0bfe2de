# Checks that the folders under src/ form layers: a file includes only files
# of its own folder or of a folder below it. Run by ctest (SourceLayers):
#   cmake -DSOURCE_DIR=<checkout> -P tools/check_layers.cmake
# The order, bottom first: the host's records, the arithmetic roads, the
# kernels written once per road, the settings, the normals, the noise, the execute passes, the entry points.
# The reference form sits beside the entry points: it may read every layer,
# and no layer reads it.
set(LAYERS grid roads kernels settings normals noise displace plugin reference)
set(RANK_grid 0)
set(RANK_roads 1)
set(RANK_kernels 2)
set(RANK_settings 3)
set(RANK_normals 4)
set(RANK_noise 5)
set(RANK_displace 6)
set(RANK_plugin 7)
set(RANK_reference 8)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR not given")
endif()
file(GLOB_RECURSE FILES RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.inc)
set(FAULTS "")
foreach(FILE ${FILES})
  string(REGEX MATCH "^[^/]+" FOLDER ${FILE})
  if(NOT DEFINED RANK_${FOLDER})
    string(APPEND FAULTS "  ${FILE}: folder ${FOLDER} has no place in the layers\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${FILE} INCLUDES REGEX "^#include \"[^/\"]+/")
  foreach(LINE ${INCLUDES})
    string(REGEX REPLACE "^#include \"([^/\"]+)/.*" "\\1" TARGET ${LINE})
    if(NOT DEFINED RANK_${TARGET})
      string(APPEND FAULTS "  ${FILE}: includes ${TARGET}/, which has no place in the layers\n")
    elseif(RANK_${TARGET} GREATER RANK_${FOLDER})
      string(APPEND FAULTS "  ${FILE}: ${FOLDER}/ includes ${TARGET}/, a layer above it\n")
    endif()
  endforeach()
endforeach()
if(FAULTS)
  message(FATAL_ERROR "src/ is not layered:\n${FAULTS}")
endif()
message(STATUS "src/ is layered: ${LAYERS}")
