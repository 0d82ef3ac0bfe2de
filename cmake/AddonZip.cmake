# Packs the Blender add-on: run with cmake -P by the grelt_addon target.
#   -DSOURCE_DIR=  the repository          -DSTAGE=  a scratch folder
#   -DZIP=         the zip to write        -DRULES=  the generated _rules.py
#   -DVERSION=     the project's version
#   -DLIBRARY_DIR= the library folder of the prefix the build installs to
#   -DPLUGIN_NAME= the plug-in's file name
# The zip holds one folder, grelt_relief/: the add-on's modules and its
# extension manifest, the grelt module beside them as grelt_relief/grelt/
# (with its generated rules), and _defaults.py naming where the build
# installs the plug-in, one of the places the add-on looks for it.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/grelt_relief/grelt)
file(GLOB ADDON_FILES ${SOURCE_DIR}/python/blender/grelt_relief/*.py)
file(GLOB MODULE_FILES ${SOURCE_DIR}/python/grelt/*.py)
file(COPY ${ADDON_FILES} DESTINATION ${STAGE}/grelt_relief)
file(COPY ${MODULE_FILES} ${RULES} DESTINATION ${STAGE}/grelt_relief/grelt)
# Extensions need three-part versions.
if(VERSION MATCHES "^[0-9]+\\.[0-9]+$")
  set(VERSION "${VERSION}.0")
endif()
configure_file(${SOURCE_DIR}/python/blender/grelt_relief/blender_manifest.toml
               ${STAGE}/grelt_relief/blender_manifest.toml @ONLY)
file(TO_CMAKE_PATH "${LIBRARY_DIR}" LIBRARY_DIR_CLEAN)
string(REGEX REPLACE "//+" "/" LIBRARY_DIR_CLEAN "${LIBRARY_DIR_CLEAN}")
file(WRITE ${STAGE}/grelt_relief/_defaults.py
  "# Written by the build: where it installs the plug-in.\n"
  "LIBRARY_DIR = \"${LIBRARY_DIR_CLEAN}\"\n"
  "PLUGIN_FILE = \"${PLUGIN_NAME}\"\n")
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
