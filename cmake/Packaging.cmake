# The Debian package pixadra_<version>_<arch>.deb, made by CPack from the install rules
# (scripts/package). Its library dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixadra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pixadra developers")
set(CPACK_PACKAGE_CONTACT "The Pixadra developers <pixadra@pixadra.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "photo mosaic maker: a photograph made of thousands of pictures")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PIXADRA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Liberation Sans stands in for the window's Arial; Qt's German translations make its own
# dialogs and menus speak German.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, qt6-translations-l10n")
# A zoomable mosaic is a page with its viewer (share/pixadra/openseadragon, copied beside every
# page): any web browser shows it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "chromium | firefox-esr | www-browser")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# CPack puts the summary above this text and indents it as a Debian description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Pixadra turns a photograph into a photo mosaic: a large picture made of
thousands of small pictures, the tiles, each chosen because its colours
match the part of the photograph it covers.

A German-language wizard builds tile databases from folders of pictures or
from a playing movie, renders mosaics of any size as BMP, PNG, TIFF or JPEG
files at a print resolution, with a table of every tile's source, and
cross-fades them with the photograph. The command
pixadra-cli does the same work for scripts and machines without a display.")

include(CPack)
