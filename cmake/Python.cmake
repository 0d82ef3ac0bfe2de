# The Python module grelt (python/grelt/, ctypes over the C library) and the
# Blender add-on built on it (python/blender/grelt_relief/): the add-on's zip,
# their installation, and their tests.
#
#   <prefix>/<GRELT_PYTHON_MODULE_DIR>/grelt/, chosen at install time from the prefix
#   <prefix>/share/doc/grelt/grelt-relief-VERSION.zip, for Blender's Install add-on

# Debian's interpreter by its path: another python3 may come first on PATH.
set(GRELT_PYTHON /usr/bin/python3 CACHE FILEPATH "Debian's python3 (with python3-numpy and python3-pytest)")
set(GRELT_PYTHON_VERSION 3)
if(EXISTS ${GRELT_PYTHON})
  execute_process(COMMAND ${GRELT_PYTHON} -c "import sys; print(f'{sys.version_info[0]}.{sys.version_info[1]}')"
                  OUTPUT_VARIABLE GRELT_PYTHON_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
# Empty: the folder Python reads for the prefix the module is installed to,
# decided when it is (cmake --install --prefix, or the .deb's /usr): Debian's
# python3 reads lib/python3/dist-packages under /usr and
# lib/python3.X/dist-packages under /usr/local; any other prefix is read as
# lib/python3.X/site-packages (the user site for ~/.local, PYTHONUSERBASE,
# a virtual environment).
set(GRELT_PYTHON_MODULE_DIR "" CACHE PATH "Where the grelt module is installed, below the prefix (empty: by the prefix)")

# The module is its sources plus _build.py, which the build writes: the
# project's version and the folders where the library lies, relative to the
# package (the build's bin/ for the copy staged in the build's python/
# folder, the prefix's library folder for an installed one).
if(NOT (TARGET grelt_relief AND CMAKE_SIZEOF_VOID_P EQUAL 8))
  return()
endif()
file(GLOB GRELT_MODULE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/python/grelt/*.py)
set(GRELT_PYTHON_STAGE ${CMAKE_BINARY_DIR}/python)
file(RELATIVE_PATH GRELT_BIN_FROM_STAGE ${GRELT_PYTHON_STAGE}/grelt ${CMAKE_BINARY_DIR}/bin)
file(WRITE ${CMAKE_BINARY_DIR}/python-stage/_build.py
  "# Written by the build: the project's version, and where the library lies from this package.\n"
  "VERSION = \"${PROJECT_VERSION}\"\n"
  "LIBRARY_DIRS = [\"${GRELT_BIN_FROM_STAGE}\"]\n")
add_custom_command(
  OUTPUT ${GRELT_PYTHON_STAGE}/grelt/_build.py
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GRELT_PYTHON_STAGE}/grelt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GRELT_PYTHON_STAGE}/grelt
  COMMAND ${CMAKE_COMMAND} -E copy ${GRELT_MODULE_SOURCES} ${CMAKE_BINARY_DIR}/python-stage/_build.py
          ${GRELT_PYTHON_STAGE}/grelt/
  DEPENDS ${GRELT_MODULE_SOURCES} ${CMAKE_BINARY_DIR}/python-stage/_build.py
  COMMENT "Staging the Python module")
add_custom_target(grelt_python ALL DEPENDS ${GRELT_PYTHON_STAGE}/grelt/_build.py)

# The Blender add-on's zip, in the build's dist/ folder: its grelt module
# finds the build's library.
set(GRELT_ADDON_ZIP ${CMAKE_BINARY_DIR}/dist/grelt-relief-${PROJECT_VERSION}.zip)
file(GLOB GRELT_ADDON_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/python/blender/grelt_relief/*.py ${PROJECT_SOURCE_DIR}/python/blender/grelt_relief/*.toml)
add_custom_command(
  OUTPUT ${GRELT_ADDON_ZIP}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/addon
          -DZIP=${GRELT_ADDON_ZIP} -DVERSION=${PROJECT_VERSION} -DLIBRARY_DIR=${CMAKE_BINARY_DIR}/bin
          -P ${PROJECT_SOURCE_DIR}/cmake/AddonZip.cmake
  DEPENDS ${GRELT_ADDON_SOURCES} ${GRELT_MODULE_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/AddonZip.cmake
  COMMENT "Packing the Blender add-on")
add_custom_target(grelt_addon ALL DEPENDS ${GRELT_ADDON_ZIP})

# The installed module finds the installed library from its own location:
# _build.py names the way from its package folder to the library folder.
install(CODE "
  set(GRELT_PYTHON_MODULE_DIR \"${GRELT_PYTHON_MODULE_DIR}\")
  if(NOT GRELT_PYTHON_MODULE_DIR)
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(GRELT_PYTHON_MODULE_DIR lib/python3/dist-packages)
    elseif(CMAKE_INSTALL_PREFIX STREQUAL \"/usr/local\")
      set(GRELT_PYTHON_MODULE_DIR lib/python${GRELT_PYTHON_VERSION}/dist-packages)
    else()
      set(GRELT_PYTHON_MODULE_DIR lib/python${GRELT_PYTHON_VERSION}/site-packages)
    endif()
  endif()
  file(RELATIVE_PATH GRELT_LIBRARY_FROM_PACKAGE /prefix/\${GRELT_PYTHON_MODULE_DIR}/grelt /prefix/${CMAKE_INSTALL_LIBDIR})
  file(WRITE \"${CMAKE_BINARY_DIR}/python-install/_build.py\"
    \"# Written by the build: the project's version, and where the library lies from this package.\\n\"
    \"VERSION = \\\"${PROJECT_VERSION}\\\"\\n\"
    \"LIBRARY_DIRS = [\\\"\${GRELT_LIBRARY_FROM_PACKAGE}\\\"]\\n\")
")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/grelt DESTINATION "\${GRELT_PYTHON_MODULE_DIR}"
        FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/python-install/_build.py DESTINATION "\${GRELT_PYTHON_MODULE_DIR}/grelt")
# The add-on's zip is packed again at install time, so that it names the
# library folder of the prefix it is installed with (cmake --install
# --prefix, the .deb's /usr).
install(CODE "
  # A folder of its own: a cmake --install and a cpack may run at once.
  string(RANDOM LENGTH 12 GRELT_ADDON_RUN)
  set(GRELT_ADDON_STAGE \"${CMAKE_BINARY_DIR}/addon-install/\${GRELT_ADDON_RUN}\")
  set(GRELT_ADDON_ZIP \"\${GRELT_ADDON_STAGE}/grelt-relief-${PROJECT_VERSION}.zip\")
  execute_process(
    COMMAND \"${CMAKE_COMMAND}\" -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DSTAGE=\${GRELT_ADDON_STAGE}/stage
            -DZIP=\${GRELT_ADDON_ZIP} -DVERSION=${PROJECT_VERSION}
            \"-DLIBRARY_DIR=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}\"
            -P ${PROJECT_SOURCE_DIR}/cmake/AddonZip.cmake
    RESULT_VARIABLE GRELT_ADDON_PACKED)
  if(NOT GRELT_ADDON_PACKED EQUAL 0)
    message(FATAL_ERROR \"cannot pack the Blender add-on\")
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\" TYPE FILE FILES \${GRELT_ADDON_ZIP})
  file(REMOVE_RECURSE \${GRELT_ADDON_STAGE})
")

# The tests compare the module's results with the plug-in's through the
# stand-in host.
if(NOT (GRELT_BUILD_TESTS AND TARGET grelt))
  return()
endif()

# An ASan build of the library loads only into a process that starts with
# the ASan runtime: Python gets it preloaded (without leak checks: the
# interpreter keeps memory to the end by design).
set(GRELT_PYTHON_ENV
  PYTHONPATH=${GRELT_PYTHON_STAGE}
  PYTHONPYCACHEPREFIX=${CMAKE_BINARY_DIR}/pycache
  GRELT_TEST_HOST=$<TARGET_FILE:grelt>
  GRELT_TEST_PLUGIN=$<TARGET_FILE:Grelt>
  GRELT_TEST_LIBRARY=$<TARGET_FILE:grelt_relief>)
set(GRELT_SANITIZED OFF)
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
  set(GRELT_SANITIZED ON)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE GRELT_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND GRELT_PYTHON_ENV LD_PRELOAD=${GRELT_ASAN_RUNTIME}
       ASAN_OPTIONS=detect_leaks=0:abort_on_error=1)
endif()

foreach(SUITE shapes apply mesh errors processes grid_fit install)
  add_test(NAME python_${SUITE}
           COMMAND ${GRELT_PYTHON} -m pytest -q -p no:cacheprovider
                   ${PROJECT_SOURCE_DIR}/tests/python/test_${SUITE}.py
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/python)
  set_tests_properties(python_${SUITE} PROPERTIES ENVIRONMENT "${GRELT_PYTHON_ENV}" TIMEOUT 300)
endforeach()
set_tests_properties(python_install PROPERTIES ENVIRONMENT
  "${GRELT_PYTHON_ENV};GRELT_BUILD_DIR=${CMAKE_BINARY_DIR};GRELT_CMAKE=${CMAKE_COMMAND};GRELT_PYTHON_VERSION=${GRELT_PYTHON_VERSION};GRELT_ADDON_ZIP=${GRELT_ADDON_ZIP};GRELT_VERSION=${PROJECT_VERSION}")

# The add-on in Blender itself, where Blender is installed: the shapes it
# adds, Blender's own meshes it is applied to, the relief that lives on the
# object, and the plug-in found from a package's files.
find_program(GRELT_BLENDER blender)
foreach(CHECKS addon own_mesh object)
  set(GRELT_BLENDER_TEST blender_${CHECKS})
  if(CHECKS STREQUAL "own_mesh")
    set(GRELT_BLENDER_TEST blender_own_meshes)
  elseif(CHECKS STREQUAL "object")
    set(GRELT_BLENDER_TEST blender_object_relief)
  endif()
  add_test(NAME ${GRELT_BLENDER_TEST}
           COMMAND ${GRELT_PYTHON} ${PROJECT_SOURCE_DIR}/tests/blender/run_addon_test.py
                   --blender "${GRELT_BLENDER}" --sanitized ${GRELT_SANITIZED} --checks ${CHECKS}_checks.py
                   --zip ${GRELT_ADDON_ZIP} --plugin $<TARGET_FILE:Grelt> --host $<TARGET_FILE:grelt>)
  set_tests_properties(${GRELT_BLENDER_TEST} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endforeach()
# Undo needs a window: Blender with one, on a virtual display.
add_test(NAME blender_undo
         COMMAND ${GRELT_PYTHON} ${PROJECT_SOURCE_DIR}/tests/blender/run_undo_test.py
                 --blender "${GRELT_BLENDER}" --sanitized ${GRELT_SANITIZED}
                 --zip ${GRELT_ADDON_ZIP} --plugin $<TARGET_FILE:Grelt>)
set_tests_properties(blender_undo PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
add_test(NAME blender_package
         COMMAND ${GRELT_PYTHON} ${PROJECT_SOURCE_DIR}/tests/blender/run_package_test.py
                 --blender "${GRELT_BLENDER}" --sanitized ${GRELT_SANITIZED}
                 --cpack ${CMAKE_CPACK_COMMAND} --build ${CMAKE_BINARY_DIR})
set_tests_properties(blender_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)

# grelt's mesh files as Blender imports them: a default sheet lies flat in
# each format.
add_test(NAME blender_formats
         COMMAND ${GRELT_PYTHON} ${PROJECT_SOURCE_DIR}/tests/blender/run_formats_test.py
                 --blender "${GRELT_BLENDER}" --host $<TARGET_FILE:grelt> --plugin $<TARGET_FILE:Grelt>)
set_tests_properties(blender_formats PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
