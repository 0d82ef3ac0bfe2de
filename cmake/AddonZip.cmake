# Packs the Blender add-on: run with cmake -P by the grelt_addon target.
#   -DSOURCE_DIR=  the repository          -DSTAGE=  a scratch folder
#   -DZIP=         the zip to write        -DVERSION= the project's version
#   -DLIBRARY_DIR= the folder of the library the add-on is to find: the
#                  build's bin/ for the build's zip, the prefix's library
#                  folder for an installed one
# The zip holds one folder, grelt_relief/: the add-on's modules and its
# extension manifest, and the grelt module beside them as
# grelt_relief/grelt/, whose _build.py names LIBRARY_DIR among the places it
# looks for the library.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/grelt_relief/grelt)
file(GLOB ADDON_FILES ${SOURCE_DIR}/python/blender/grelt_relief/*.py)
file(GLOB MODULE_FILES ${SOURCE_DIR}/python/grelt/*.py)
file(COPY ${ADDON_FILES} DESTINATION ${STAGE}/grelt_relief)
file(COPY ${MODULE_FILES} DESTINATION ${STAGE}/grelt_relief/grelt)
file(TO_CMAKE_PATH "${LIBRARY_DIR}" LIBRARY_DIR_CLEAN)
string(REGEX REPLACE "//+" "/" LIBRARY_DIR_CLEAN "${LIBRARY_DIR_CLEAN}")
file(WRITE ${STAGE}/grelt_relief/grelt/_build.py
  "# Written by the build: the project's version, and where the library lies.\n"
  "VERSION = \"${VERSION}\"\n"
  "LIBRARY_DIRS = [\"${LIBRARY_DIR_CLEAN}\"]\n")
# Extensions need three-part versions.
if(VERSION MATCHES "^[0-9]+\\.[0-9]+$")
  set(VERSION "${VERSION}.0")
endif()
configure_file(${SOURCE_DIR}/python/blender/grelt_relief/blender_manifest.toml
               ${STAGE}/grelt_relief/blender_manifest.toml @ONLY)
get_filename_component(ZIP_DIR ${ZIP} DIRECTORY)
file(MAKE_DIRECTORY ${ZIP_DIR})
file(REMOVE ${ZIP})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip "--mtime=2000-01-01 00:00:00 UTC" grelt_relief
  WORKING_DIRECTORY ${STAGE}
  RESULT_VARIABLE PACKED)
if(NOT PACKED EQUAL 0)
  message(FATAL_ERROR "cannot pack ${ZIP}")
endif()
