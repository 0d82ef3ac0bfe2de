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
if(TARGET grelt)
  install(TARGETS grelt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The README links docs/*.md, and they link pictures beside them and in
# docs/images/: the whole folder is installed in that layout, so every link
# of an installed document resolves (the install test follows them all).
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")

set(CPACK_PACKAGE_NAME grelt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Noisy relief for surface grids: the libGrelt plug-in and its stand-in host grelt")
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
