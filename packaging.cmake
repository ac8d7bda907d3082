# SPDX-License-Identifier: MIT
# `make deb`: a Debian package of the installed tree, into /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME proctor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PROCTOR_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "practice tests in a 25 x 80 colour terminal")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Timed multiple-choice practice tests with topic reports, played in the\nterminal on a 25 x 80 colour screen, in Test or Tutor mode; itembank, which\nbuilds a test from readable sources or imports GIFT, Aiken and QTI\nquestions; and proctor results, a class's results as text, CSV or HTML.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The run-time libraries are found in the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ALSA gives the best sound; recommended even when the programs do not link it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libasound2)
# proctor serve's page runs the terminal emulator from Debian's own files.
set(CPACK_DEBIAN_PACKAGE_DEPENDS node-xterm)
# itembank opens libzip and libxml2 only when a package or HTML is read.
get_property(loaded_packages GLOBAL PROPERTY PROCTOR_LOADED_PACKAGES)
foreach(package IN LISTS loaded_packages)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${package}")
endforeach()
# Stripped in the package (make install keeps the symbols).
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
