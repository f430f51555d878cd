# A Debian package of everything `cmake --install` lays down:
#   cmake --build build --target package   (or: cd build && cpack -G DEB)
# The libraries the programs need are found by dpkg-shlibdeps from the programs themselves;
# what they load by name at run time is listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(QUORVEL_PACKAGE_CONTACT "The Quorvel developers <quorvel@example.org>" CACHE STRING
    "Maintainer of the Debian package, as Name <address>")
# The first default named a host that Debian's checker refuses; a build folder that kept it
# takes the new one.
if(QUORVEL_PACKAGE_CONTACT STREQUAL "The Quorvel developers <quorvel@localhost>")
    set(QUORVEL_PACKAGE_CONTACT "The Quorvel developers <quorvel@example.org>" CACHE STRING
        "Maintainer of the Debian package, as Name <address>" FORCE)
endif()
# The project's home and terms, for the package's copyright file and control fields; the
# metainfo files carry the same two.
set(QUORVEL_HOMEPAGE "https://quorvel.example.org/" CACHE STRING "Home page of the project")
set(QUORVEL_LICENSE "LicenseRef-proprietary" CACHE STRING "The project's licence, as an SPDX name")
set(QUORVEL_LICENSE_TEXT " All rights reserved by The Quorvel developers." CACHE STRING
    "The licence's text in the copyright file, each line starting with a space")
set(QUORVEL_RELEASE_DATE "Tue, 22 Dec 2026 00:00:00 +0000" CACHE STRING
    "Date of the release, for the package's changelog")
set(CPACK_PACKAGE_CONTACT "${QUORVEL_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert, cut apart and join SMF 3D model files")
# Lines of the description stay under 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvel works on SMF files, plain-text 3D model files that begin with
C3DMODEL: it shows a model's statistics and saves it in another SMF version,
saves frames or parts as models of their own, and joins models into one
animated or multi-part model. quorvel-cli does the same from the command line,
and Dottrin remembers and restores a decimal separator for Quorvel's programs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# A package revision of its own, so that the Debian changelog stands apart from the program's.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(QUORVEL_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quorvel_1.2.2-1_amd64.deb
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUORVEL_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window system plugins at run time; without them neither window can open. The
# EGL loader finds Mesa's EGL and its software renderer by name at run time too, and the
# thumbnailer and quorvel-cli render draw through them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libegl-mesa0, libgl1-mesa-dri")
# The file type, menu entries and icon caches are refreshed by these packages' triggers.
# OSMesa is loaded only where EGL gives no context; Qt's image formats plugins draw the TIFF
# textures that v4a names.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "shared-mime-info, desktop-file-utils, hicolor-icon-theme, libosmesa6, qt6-image-formats-plugins")

# The copyright file goes with every install; the Debian changelog and compressed man pages
# only into the package, made on CPack's staging tree.
if(UNIX AND NOT APPLE)
    configure_file(${PROJECT_SOURCE_DIR}/resources/debian/copyright.in ${CMAKE_BINARY_DIR}/debian/copyright @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel)
    set(QUORVEL_DEBIAN_CHANGELOG ${CMAKE_BINARY_DIR}/debian/changelog.Debian)
    configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.Debian.in ${QUORVEL_DEBIAN_CHANGELOG} @ONLY)
    find_program(GZIP_PROGRAM gzip REQUIRED)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/PackageStaging.cmake.in ${CMAKE_BINARY_DIR}/debian/PackageStaging.cmake @ONLY)
    set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/debian/PackageStaging.cmake)
endif()

include(CPack)
