# Installation under the prefix's usual folders, and the packages CPack makes
# from it: a .deb and a .tar.gz.
#
#   cmake --install build/release --prefix /usr/local
#   cd build/release && cpack
#
# grelt looks for the plug-in in the library folder relative to its own
# location, so a prefix staged with DESTDIR, unpacked from the .tar.gz or
# moved elsewhere works as it is.
install(TARGETS Grelt LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The C library beside it (libgrelt-relief.so.1 and the name to link with),
# its header and its pkg-config file, whose prefix is found from where the
# file lies, so a staged or moved prefix builds against itself.
install(TARGETS grelt_relief
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
file(RELATIVE_PATH GRELT_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" GRELT_PC_TO_PREFIX "${GRELT_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/grelt-relief.pc.in ${CMAKE_BINARY_DIR}/grelt-relief.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/grelt-relief.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(TARGET grelt)
  install(TARGETS grelt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The README links docs/*.md, and they link pictures beside them and in
# docs/images/: the whole folder is installed in that layout, so every link
# of an installed document resolves (the install test follows them all).
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.c")

set(CPACK_PACKAGE_NAME grelt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Noisy relief for surface grids: the libGrelt plug-in, the C library libgrelt-relief and the stand-in host grelt")
set(CPACK_PACKAGE_CONTACT "libGrelt maintainers <maintainers@grelt.invalid>")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The shared libraries grelt and the plug-in link (libpng, tinygltf, the C++
# runtime) become the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# grelt links the C library of the same package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# What is read at run time rather than linked: grelt view serves three.js
# from Debian's libjs-three (/usr/share/javascript/three/).
if(TARGET grelt)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libjs-three)
endif()
# The Python module (and the Blender add-on built on it) runs under Debian's
# python3 with NumPy; grelt and the plug-in do without, so they are
# recommended rather than required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3, python3-numpy")
include(CPack)
