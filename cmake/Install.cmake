# Installation and the Debian package. Included last from the root list, once
# every target exists.
#   cmake --install build [--prefix /usr]   (DESTDIR honoured)
#   scripts/package                          (cpack -G DEB)
include(GNUInstallDirs)

# The programs.
install(TARGETS varna varna-sim varna-ctl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The preview's player, where the tool looks for it relative to its own folder.
install(TARGETS varna_video LIBRARY DESTINATION ${VARNA_VIDEO_MODULE_DIR})

# The desktop starts the tool through the launcher, in the per-user data folder.
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/varna-launcher
        DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/varna.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(side IN ITEMS 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/hicolor/${side}x${side}/apps/varna.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps)
endforeach()
# The README with what it links to, at the same relative places.
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/screenshot.png ${CMAKE_SOURCE_DIR}/docs/json-formats.md
        ${CMAKE_SOURCE_DIR}/docs/monitoring.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(FILES ${CMAKE_SOURCE_DIR}/docs/monitoring/prometheus.yml
        ${CMAKE_SOURCE_DIR}/docs/monitoring/varna-alerts.yml
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/monitoring)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# lintian's reasons to accept what it would report as unhardened.
configure_file(${CMAKE_SOURCE_DIR}/packaging/lintian-overrides.in
               ${CMAKE_BINARY_DIR}/packaging/lintian-overrides @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME varna)

include(${CMAKE_SOURCE_DIR}/cmake/ManPages.cmake)
install(FILES ${VARNA_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian keeps a native package's changelog compressed beside its copyright.
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${GZIP} -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${changelog}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(varna-changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. Library dependencies are computed from the installed
# programs and the preview's module (libVLC, libavformat); the preview also needs libVLC's plugins (decoders, X11 video
# output), which no program links, the two free Chinese faces, and Qt's SVG
# image reader for SVG floor plans (a plugin Qt loads, so no program links it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varna)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "VARNA")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Configuration tool for the VARNA conference-discussion system")
# Lines of the long description stay within 80 columns (Debian policy 5.6.13).
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps the list of meeting rooms (central units on the LAN), lays out and\n\
controls the microphone units of a room, reads and changes the central unit's\n\
parameters, sets up tracking cameras with an RTSP preview and sets the gains\n\
of loudspeaker zones. Includes varna-ctl for the command line and the\n\
varna-sim simulator of central units.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "VARNA tool developers <tools@varna.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "vlc-plugin-base, vlc-plugin-video-output, fonts-wqy-zenhei, fonts-arphic-uming, libqt6svg6")
include(CPack)

# Installs into a scratch DESTDIR, checks the files and the desktop entry, and
# starts the installed launcher under Xvfb with a scratch HOME. A probe copied
# beside the installed tool loads the preview's module the way the tool does.
add_executable(video_module_probe ${CMAKE_SOURCE_DIR}/tests/install/VideoModuleProbe.cpp)
target_link_libraries(video_module_probe PRIVATE varna_video_loader)
set(workdir ${CMAKE_BINARY_DIR}/testrun/install_test)
file(MAKE_DIRECTORY ${workdir})
add_test(NAME install_test
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/netns ${CMAKE_SOURCE_DIR}/scripts/with-xvfb
          ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR}
  WORKING_DIRECTORY ${workdir})
set_tests_properties(install_test PROPERTIES TIMEOUT 180)

# The package of this build tree (stripped copies; nothing is rebuilt).
set(workdir ${CMAKE_BINARY_DIR}/testrun/package_test)
file(MAKE_DIRECTORY ${workdir})
add_test(NAME package_test
  COMMAND ${CMAKE_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_BINARY_DIR}
          ${PROJECT_VERSION}
  WORKING_DIRECTORY ${workdir})
set_tests_properties(package_test PROPERTIES TIMEOUT 300)
