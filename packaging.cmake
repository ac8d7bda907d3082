# `make deb`: a Debian package of the installed tree, into /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME proctor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "proctor developers <proctor@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "practice tests in a 25 x 80 colour terminal")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Timed multiple-choice practice tests with topic reports, played in the terminal,\n and itembank, the tool that builds a test from readable sources.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The run-time libraries are found in the programs themselves.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ALSA gives the best sound; recommended even when the programs do not link it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libasound2)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
