# The manual page and the Debian package: `cpack -G DEB` in the build folder packs what
# is built, with the library dependencies worked out by dpkg-shlibdeps.

set(MORROWICK_VERSION ${PROJECT_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/man/Morrowick.1 ${PROJECT_BINARY_DIR}/man/Morrowick.1 @ONLY)
# -n keeps the time stamp out, so the same page packs to the same bytes.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/Morrowick.1.gz
                   COMMAND gzip -9 -n -f -k ${PROJECT_BINARY_DIR}/man/Morrowick.1
                   DEPENDS ${PROJECT_BINARY_DIR}/man/Morrowick.1
                   COMMENT "Compressing the manual page")
add_custom_target(manual_page ALL DEPENDS ${PROJECT_BINARY_DIR}/man/Morrowick.1.gz)
install(FILES ${PROJECT_BINARY_DIR}/man/Morrowick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(MORROWICK_PACKAGE_MAINTAINER "Kelderwyn Software <maintainers@users.noreply.c-seed-aaaedde6.example>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME morrowick)
set(CPACK_PACKAGE_VENDOR "Kelderwyn Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen capture for the X11 desktop")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Grabs the whole screen or a rectangle of it into a window where the picture can be\n"
    "cropped, saved, copied to the clipboard and printed. From the command line it writes\n"
    "the whole screen to a BMP, PNG or JPEG file without showing a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MORROWICK_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs Qt's X11 platform plugin, which no library the program links pulls in;
# the libraries dpkg-shlibdeps finds are added to it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# On Wayland the clipboard outlives the program through wl-copy, and the window runs as a
# Wayland client through Qt's Wayland plugin (XWayland without it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "wl-clipboard, qt6-wayland")
include(CPack)
