# Installation under the prefix (bin/, lib/corvane/, share/) and the Debian package.
include (GNUInstallDirs)

# The engine library is Corvane's own, not a library for other programs: it goes into a private
# folder, found through the programs' run path wherever the prefix is, without its header or
# its development link (libmidi_engine.so).
set (CORVANE_PRIVATE_LIBDIR lib/corvane)
set_target_properties (corvane corvane-replay PROPERTIES INSTALL_RPATH "$ORIGIN/../${CORVANE_PRIVATE_LIBDIR}")

install (TARGETS corvane corvane-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install (TARGETS midi_engine LIBRARY DESTINATION ${CORVANE_PRIVATE_LIBDIR} NAMELINK_SKIP)

set (CORVANE_APP_ID org.corvane.Corvane)
install (FILES packaging/${CORVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install (FILES packaging/${CORVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install (FILES packaging/icons/${CORVANE_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install (FILES packaging/icons/${CORVANE_APP_ID}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

# Manual pages and the changelog are installed compressed, as Debian wants them.
set (CORVANE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/corvane)
set (corvane_compressed)
foreach (source corvane.1 corvane-replay.1 changelog)
    set (compressed ${CMAKE_BINARY_DIR}/packaging/${source}.gz)
    add_custom_command (OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
        COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/packaging/${source} -DOUTPUT=${compressed}
                -P ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake
        DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${source} ${CMAKE_SOURCE_DIR}/cmake/GzipFile.cmake
        VERBATIM)
    list (APPEND corvane_compressed ${compressed})
endforeach()
add_custom_target (corvane_compressed_docs ALL DEPENDS ${corvane_compressed})
install (FILES ${CMAKE_BINARY_DIR}/packaging/corvane.1.gz ${CMAKE_BINARY_DIR}/packaging/corvane-replay.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install (FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz packaging/copyright README.md NEWS LICENSE
    DESTINATION ${CORVANE_DOCDIR})

# cpack -G DEB (from the build folder) makes corvane_<version>_<arch>.deb.
set (CPACK_PACKAGE_NAME corvane)
set (CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set (CPACK_PACKAGE_VENDOR "Corvane")
set (CPACK_PACKAGE_CONTACT "The Corvane developers <dev@corvane.org>")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI monitor: see the MIDI your devices send")
# One line each, at most 80 characters wide in the control file.
string (JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Corvane shows every MIDI message each input sends, live: as an animated"
    "cascade of coloured lines per device, or as a scrolling log with columns,"
    "filters, find and copy. It writes a traffic log file, shows the tempo and"
    "jitter of MIDI clock, decodes RPN, NRPN, MPE, SysEx and MIDI Time Code,"
    "routes devices to display windows of their own, and saves what it captured"
    "as a MIDI file, a replay script or SysEx.")
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://corvane.org/")
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set (CPACK_STRIP_FILES ON)
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/engine)
# The X11 libraries are opened at run time, so dpkg-shlibdeps cannot see them; text needs a font.
set (CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxrandr2, libxinerama1, libxcursor1, fonts-dejavu-core")
# CPack gives every library below /usr/lib maintainer scripts that run ldconfig; the private
# engine needs none (see the script).
set (CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebWithoutLdconfig.cmake)
include (CPack)
