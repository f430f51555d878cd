# A Debian package of everything `cmake --install` lays down:
#   cmake --build build --target package   (or: cd build && cpack -G DEB)
# The libraries the programs need are found by dpkg-shlibdeps from the programs themselves;
# what they load by name at run time is listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(QUORVEL_PACKAGE_CONTACT "The Quorvel developers <quorvel@localhost>" CACHE STRING
    "Maintainer of the Debian package, as Name <address>")
set(CPACK_PACKAGE_CONTACT "${QUORVEL_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert, cut apart and join SMF 3D model files")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvel works on SMF files, plain-text 3D model files that begin with C3DMODEL: it shows a
model's statistics and saves it in another SMF version, saves frames or parts as models of
their own, and joins models into one animated or multi-part model. quorvel-cli does the same
from the command line, and Dottrin shows, sets and restores the decimal separator.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quorvel_1.2.2_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window system plugins at run time; without them neither window can open. The
# EGL loader finds Mesa's EGL and its software renderer by name at run time too, and the
# thumbnailer and quorvel-cli render draw through them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libegl-mesa0, libgl1-mesa-dri")
# The file type, menu entries and icon caches are refreshed by these packages' triggers.
# OSMesa is loaded only where EGL gives no context.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme, libosmesa6")

include(CPack)
