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
# The README links docs/*.md, and they link docs/images/; they keep that layout.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB GRELT_DOCS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${GRELT_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
file(GLOB GRELT_DOC_IMAGES ${PROJECT_SOURCE_DIR}/docs/images/*.png)
install(FILES ${GRELT_DOC_IMAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/images)

set(CPACK_PACKAGE_NAME grelt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Noisy relief for surface grids: the libGrelt plug-in and its stand-in host grelt")
set(CPACK_PACKAGE_CONTACT "libGrelt maintainers <maintainers@grelt.invalid>")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The shared libraries grelt and the plug-in link (libpng, tinygltf, the C++
# runtime) become the package's dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
