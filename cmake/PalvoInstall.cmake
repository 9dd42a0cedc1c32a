# What `cmake --install` lays down and the Debian package holds. The programs keep the
# build folder's layout, so that they find their data in both places by the same
# relative paths: <prefix>/bin/{Palvo, PalvoDockWatchdog, palvo-now-playing} and
# <prefix>/share/palvo/ (the built-in themes, the onboarding videos). The programs'
# own install rules stand beside their targets; this file adds what belongs to the
# application as a whole: its desktop entry, its icon and the package.
# The prefix is /usr/local by default; `cmake --install build --prefix ~/.local` installs
# for one user.

# The desktop entry names the installed program by its full path, known only when
# installing (cmake/InstallDesktopEntry.cmake).
install(CODE "set(PALVO_DESKTOP_ENTRY_TEMPLATE \"${PROJECT_SOURCE_DIR}/resources/desktop/verinalt.Palvo.desktop.in\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake)
# The icon, drawn by tools/app-icon/make_app_icon.py: scalable and a few sizes.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor DESTINATION share/icons)

# The Debian package (scripts/package): installed under /usr, its dependencies read from
# the shared libraries the programs link (dpkg-shlibdeps) plus the Qt Quick modules and
# media plug-ins they load at run time, which no program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME palvo)
set(CPACK_PACKAGE_VENDOR verinalt)
set(CPACK_PACKAGE_CONTACT "Palvo developers <palvo@verinalt.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A dock for the desktop")
set(CPACK_PACKAGE_DESCRIPTION "Palvo is a dock for the desktop: a panel on a screen edge with tiles for applications, folders, widgets, a launchpad, a start menu and the Trash, which magnify under the pointer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-dialogs, qml6-module-qtquick-shapes, qml6-module-qtqml-workerscript, qml6-module-qtmultimedia, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
# The accessibility bus, through which Palvo clicks other applications' menu items.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "at-spi2-core")
include(CPack)
