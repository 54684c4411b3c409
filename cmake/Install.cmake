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
        # With Debian's flags the installed program also loses the compiler's
        # identification, as dh_strip removes it, which stripping alone leaves.
        if(PLIMORA_DEBIAN_FLAGS)
            install(CODE "execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                COMMAND_ERROR_IS_FATAL ANY)")
        endif()
    endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/resources/plimora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The PAM service that checks the login password, in the vendor folder that libpam reads
# after /etc/pam.d (so that an administrator's /etc/pam.d/plimora takes its place).
install(FILES ${PROJECT_SOURCE_DIR}/resources/plimora.pam DESTINATION lib/pam.d RENAME plimora)
# XScreenSaver's settings program lists the modules described in this folder.
install(FILES ${PROJECT_SOURCE_DIR}/resources/quenva.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

# The drawn icon, and the sizes that cmake/Icon.cmake makes of it.
install(FILES ${PLIMORA_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${PLIMORA_ICON_SIZES})
    install(FILES ${PLIMORA_ICONS_DIR}/${size}x${size}/plimora.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
if(TARGET installed-resources)
    install(FILES ${PLIMORA_INSTALL_FILES_DIR}/help.html DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The Debian changelog holds the release that this version is: its latest entry must be
# this version, and its date is the release's date in the AppStream metainfo.
include(${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake)
plimora_changelog_release(${PROJECT_SOURCE_DIR}/debian/changelog changelog_version
                          PLIMORA_RELEASE_DATE)
if(NOT changelog_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "debian/changelog's latest entry is ${changelog_version}, the project "
                        "${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog)

# The AppStream metainfo, named as its component: what software centres list.
set(PLIMORA_APPSTREAM_ID example.c_seed_e81a147d.plimora)
set(metainfo ${PROJECT_BINARY_DIR}/documents/${PLIMORA_APPSTREAM_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/resources/plimora.metainfo.xml.in ${metainfo} @ONLY)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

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
add_custom_command(OUTPUT ${documents_dir}/changelog.gz
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/debian/changelog
                           ${documents_dir}/changelog
                   COMMAND gzip -9nf ${documents_dir}/changelog
                   DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog VERBATIM)
foreach(document ${compressed_documents})
    add_custom_command(OUTPUT ${document}.gz COMMAND gzip -9nkf ${document} DEPENDS ${document}
                       VERBATIM)
endforeach()
list(TRANSFORM compressed_documents APPEND .gz)
add_custom_target(compressed-documents ALL DEPENDS ${compressed_documents}
                                                   ${documents_dir}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The copyright file, the changelog and the help page's doc-base registration, as Debian
# keeps them in debian/. A package built from debian/ installs them itself (dh_installdocs,
# dh_installchangelogs), so its build turns this off; the changelog is a native
# package's, "changelog.gz".
option(PLIMORA_DEBIAN_DOCUMENTS "Install debian/copyright, debian/changelog and doc-base" ON)
if(PLIMORA_DEBIAN_DOCUMENTS)
    install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${documents_dir}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/debian/plimora.doc-base
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base RENAME plimora.plimora)
endif()
set(CPACK_PACKAGE_CONTACT "Plimora maintainers <maintainers@users.noreply.c-seed-e81a147d.example>")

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
