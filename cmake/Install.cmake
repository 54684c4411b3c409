# What `cmake --install` puts where (the GNU install directories), and the Debian package
# that CPack makes of it. Only the programs that users run are installed: tests,
# benchmarks, fuzz targets and the build's own tools stay in the build tree.

include(GNUInstallDirs)
# The package is "plimora", so its documents go where Debian looks for them (the module's
# default follows the project's name), unless the build is told another folder.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
    set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/plimora)
endif()
GNUInstallDirs_get_absolute_install_dir(CMAKE_INSTALL_FULL_DOCDIR CMAKE_INSTALL_DOCDIR DOCDIR)
configure_file(${PROJECT_SOURCE_DIR}/cmake/plimora_build.h.in
               ${PROJECT_BINARY_DIR}/generated/plimora_build.h @ONLY)

foreach(program quenva quenva-render)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/resources/plimora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# XScreenSaver's settings program lists the modules described in this folder.
install(FILES ${PROJECT_SOURCE_DIR}/resources/quenva.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

if(TARGET installed-resources)
    foreach(size 32 64)
        install(FILES ${PLIMORA_INSTALL_FILES_DIR}/plimora-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME plimora.png)
    endforeach()
    install(FILES ${PLIMORA_INSTALL_FILES_DIR}/help.html DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# `cmake --build BUILD --target package` writes plimora_<version>_<arch>.deb; its
# dependencies are the packages of the shared libraries that the programs link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plimora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Plimora maintainers <maintainers@users.noreply.c-seed-e81a147d.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "palette-cycling spiral screen saver")
# The long description as Debian shows it: lines of at most 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Plimora fills the screen with a tiled pattern of coloured spirals, drawn a\n"
       "few hundred pixels at a time while a reserved palette rotates, so the picture\n"
       "flows as it grows and keeps flowing once it is complete. It runs on its own\n"
       "(quenva /s) or as a module of XScreenSaver; its configuration dialog\n"
       "(quenva /c) sets the pattern, the palette bands, the drawing speed and the\n"
       "password. quenva-render writes the show as a picture.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
include(CPack)
