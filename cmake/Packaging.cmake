# What `cmake --install` puts in place, and the .deb that CPack makes of it.
include(GNUInstallDirs)

# The program has no web home yet, so the package, its copyright and the metainfo name none (and the
# metainfo shows no screenshot, which would have to lie there). The id stands for the home's domain
# reversed, and names the desktop entry and the metainfo.
set(DRAVELIN_APP_ID "example.dravelin.Dravelin" CACHE STRING "AppStream id of the program")
set(CPACK_PACKAGE_CONTACT "Dravelin maintainers <maintainers@users.noreply.c-seed-0618348f.example>")
configure_file(data/dravelin.metainfo.xml.in ${CMAKE_CURRENT_BINARY_DIR}/${DRAVELIN_APP_ID}.metainfo.xml @ONLY)

# The program names its desktop entry, so that a Wayland desktop ties its window to the entry.
target_compile_definitions(dravelin PRIVATE DRAVELIN_APP_ID="${DRAVELIN_APP_ID}")

install(TARGETS dravelin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/dravelin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${DRAVELIN_APP_ID}.desktop)
install(FILES data/dravelin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${DRAVELIN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# What Debian asks of every package beside the program: the copyright in its machine-readable form, the
# changelog, and a manual page for the program, in Dutch and in English. Each is compressed as lintian
# wants it: gzip -9n, so that every build gives the same bytes.
configure_file(data/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
configure_file(data/man/dravelin.1.in ${CMAKE_CURRENT_BINARY_DIR}/man/en/dravelin.1 @ONLY)
configure_file(data/man/dravelin.nl.1.in ${CMAKE_CURRENT_BINARY_DIR}/man/nl/dravelin.1 @ONLY)
set(dravelin_gzipped)
function(dravelin_gzip plain packed)
  add_custom_command(OUTPUT ${packed} COMMAND sh -c "gzip -9nc \"$0\" >\"$1\"" ${plain} ${packed}
                     DEPENDS ${plain} VERBATIM)
  set(dravelin_gzipped ${dravelin_gzipped} ${packed} PARENT_SCOPE)
endfunction()
dravelin_gzip(${PROJECT_SOURCE_DIR}/data/changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
dravelin_gzip(${CMAKE_CURRENT_BINARY_DIR}/man/en/dravelin.1 ${CMAKE_CURRENT_BINARY_DIR}/man/en/dravelin.1.gz)
dravelin_gzip(${CMAKE_CURRENT_BINARY_DIR}/man/nl/dravelin.1 ${CMAKE_CURRENT_BINARY_DIR}/man/nl/dravelin.1.gz)
add_custom_target(dravelin_package_docs ALL DEPENDS ${dravelin_gzipped})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dravelin)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/en/dravelin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/nl/dravelin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/nl/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dravelin)
set(CPACK_PACKAGE_VENDOR "Dravelin")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copies files and folder trees (Dutch)")
# One text, its lines joined here: separate quoted pieces would make a CMake list, whose ';' would stand
# in the text. Each line stays within the 80 characters a package description may have.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "One window with two browsing panes, the source above and the target below."
       "Copies a folder's files, a folder with all its subfolders or checked files,"
       "replacing or only where needed; a failed copy never leaves a half-written"
       "file. All text in the program is Dutch.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # dravelin_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the program links come from dpkg-shlibdeps. Qt loads its platform plugins at run time,
# so no linked library names them: the X11 and Wayland plugins are asked for here, and Qt's Dutch
# texts are recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_STRIP_FILES ON)
include(CPack)
