# Installation under the prefix (bin/, lib/, include/, share/) and the Debian package.
include (GNUInstallDirs)

set_target_properties (midi_engine PROPERTIES PUBLIC_HEADER ${CMAKE_SOURCE_DIR}/engine/midi_engine.h)

# The programs find the engine library beside them in the prefix, wherever it is installed.
set_target_properties (corvane corvane-replay PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

install (TARGETS corvane corvane-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install (TARGETS midi_engine
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set (CORVANE_APP_ID org.corvane.Corvane)
install (FILES packaging/${CORVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install (FILES packaging/${CORVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install (FILES packaging/icons/${CORVANE_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install (FILES packaging/icons/${CORVANE_APP_ID}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install (FILES packaging/corvane-replay.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install (FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# cpack -G DEB (from the build folder) makes corvane_<version>_<arch>.deb.
set (CPACK_PACKAGE_NAME corvane)
set (CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set (CPACK_PACKAGE_VENDOR "Corvane")
set (CPACK_PACKAGE_CONTACT "The Corvane developers <dev@corvane.org>")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI monitor: see the MIDI your devices send")
set (CPACK_PACKAGE_DESCRIPTION "Corvane shows every MIDI message each input sends, live, as an animated cascade of coloured lines per device or as a scrolling log, with a traffic log file, tempo and jitter of MIDI clock, display windows for routed devices, pause and capture, and export to MIDI files.")
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://corvane.org/")
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set (CPACK_STRIP_FILES ON)
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/engine)
# The X11 libraries are opened at run time, so dpkg-shlibdeps cannot see them; text needs a font.
set (CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxrandr2, libxinerama1, libxcursor1, fonts-dejavu-core")
include (CPack)
