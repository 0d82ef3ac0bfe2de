# Packs the Blender add-on: run with cmake -P by the grelt_addon target.
#   -DSOURCE_DIR=  the repository          -DSTAGE=  a scratch folder
#   -DZIP=         the zip to write        -DDEFAULT_PLUGIN=  the installed library's path
# The zip holds one folder, grelt_relief/: the add-on's modules, the grelt
# module beside them as grelt_relief/grelt/, and _defaults.py naming the
# library installed with grelt, the preference's default.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/grelt_relief/grelt)
file(GLOB ADDON_FILES ${SOURCE_DIR}/python/blender/grelt_relief/*.py)
file(GLOB MODULE_FILES ${SOURCE_DIR}/python/grelt/*.py)
file(COPY ${ADDON_FILES} DESTINATION ${STAGE}/grelt_relief)
file(COPY ${MODULE_FILES} DESTINATION ${STAGE}/grelt_relief/grelt)
file(WRITE ${STAGE}/grelt_relief/_defaults.py
  "# Written by the build: the plug-in library installed with grelt.\n"
  "DEFAULT_PLUGIN = \"${DEFAULT_PLUGIN}\"\n")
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
