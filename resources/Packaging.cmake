# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack -G DEB` in the build folder makes gridtint_VERSION_ARCH.deb from
# what `cmake --install` installs, under /usr. The dependencies are the
# libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_PACKAGE_NAME gridtint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The gridtint developers")
set(CPACK_PACKAGE_CONTACT "The gridtint developers <gridtint-developers@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "color map of a table of x, y, z measurements")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis is the summary above; this is the text below it.
set(CPACK_PACKAGE_DESCRIPTION "gridtint reads a plain-text table of x, y, z measurements and paints it as a
color map with a frame, labelled axes, a color scale and a point box that
shows the value under a click. gridtint-render paints the same picture
without a window, into PNG, SVG or PDF files.")
# The label font is drawn with the fonts the build baked in; the Qt text
# module draws the rest with the system's.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)

# What a Debian package carries besides the program: its copyright and
# changelog, in the package's doc folder.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/debian/changelog > ${PROJECT_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog)
add_custom_target(gridtint_debian_files ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
