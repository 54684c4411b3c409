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

# The manual pages, with this build's version and installed places, and the Debian
# changelog, compressed as Debian wants them (gzip -9n: no name, no time stamp).
set(documents_dir ${PROJECT_BINARY_DIR}/documents)
set(compressed_documents)
foreach(page quenva.6 quenva-render.1)
    configure_file(${PROJECT_SOURCE_DIR}/resources/${page}.in ${documents_dir}/${page} @ONLY)
    string(REGEX MATCH "[0-9]$" section ${page})
    install(FILES ${documents_dir}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    list(APPEND compressed_documents ${documents_dir}/${page})
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/resources/changelog ${documents_dir}/changelog.Debian COPYONLY)
list(APPEND compressed_documents ${documents_dir}/changelog.Debian)
foreach(document ${compressed_documents})
    add_custom_command(OUTPUT ${document}.gz COMMAND gzip -9nkf ${document} DEPENDS ${document}
                       VERBATIM)
endforeach()
list(TRANSFORM compressed_documents APPEND .gz)
add_custom_target(compressed-documents ALL DEPENDS ${compressed_documents})

# The copyright file in Debian's machine-readable form: the licence of LICENSE, its text
# indented by one space and its blank lines written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX REPLACE "^.*\n\n(Permission is hereby granted)" "\\1" license_body "${license}")
string(REGEX REPLACE "\n+$" "" license_body "${license_body}")
string(REPLACE "\n\n" "\n.\n" license_body "${license_body}")
string(REPLACE "\n" "\n " PLIMORA_LICENSE_BODY " ${license_body}")
set(CPACK_PACKAGE_CONTACT "Plimora maintainers <maintainers@users.noreply.c-seed-e81a147d.example>")
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${documents_dir}/copyright @ONLY)
install(FILES ${documents_dir}/copyright ${documents_dir}/changelog.Debian.gz
              ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# `cmake --build BUILD --target package` writes plimora_<version>_<arch>.deb; its
# dependencies are the packages of the shared libraries that the programs link.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME plimora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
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
# Beside the libraries that the programs link: Qt's Wayland platform, which Qt loads at
# run time in a Wayland session (the saver is a native Wayland client there).
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
include(CPack)
