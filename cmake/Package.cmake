# The Debian package: `cpack -G DEB` in a build folder makes inkora_<version>_<architecture>.deb of what
# `cmake --install` puts under /usr.
set(INKORA_PACKAGE_CONTACT "Inkora developers" CACHE STRING "The package's maintainer")
set(CPACK_PACKAGE_NAME inkora)
set(CPACK_PACKAGE_CONTACT "${INKORA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Draw over everything on the screen")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Inkora puts a transparent overlay on every display of an X11 desktop, on which a presenter draws pen strokes, "
    "arrows, shapes and text over whatever is shown, and keeps snapshots of the drawings.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The libraries the programs link come from dpkg-shlibdeps. A build of shared libraries (the tests' build) loads
# its own libraries from the build folder, which no package provides: its package is only looked at, not installed.
if(NOT INKORA_SHARED_LIBS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# What the programs need beyond the libraries they link: a session bus (the running copy and the helper are found
# on it) and the icon theme the icon goes in. The phone is found through the Avahi daemon, emoji are drawn from
# the colour emoji font, the pages open in the desktop's browser and the file types come from shared-mime-info.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "default-dbus-session-bus | dbus-session-bus, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "avahi-daemon, fonts-noto-color-emoji, shared-mime-info, xdg-utils")
include(CPack)
