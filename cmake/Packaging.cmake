# Installation and the Debian package (cpack -G DEB), laid out the way Debian places things:
#   bin/launcherctl                     the operator's tool, on the PATH
#   lib/game-launcher/launcher          the unpacked launcher program operators pack; a program
#                                       of the package, not a command (no configuration yet), and
#                                       architecture-dependent, so under lib/, not share/
#   lib/game-launcher/skin_art          draws the demo skin's pictures
#   share/game-launcher/demo/           the demo skin's text form and news page
#   share/doc/game-launcher/README.md   the operator's guide and the player's section
# The operator profile (ciphers, keys) is compiled into the programs and never installed.
set(LAUNCHER_PACKAGE game-launcher)

install(TARGETS launcherctl RUNTIME DESTINATION bin)
install(TARGETS launcher skin_art RUNTIME DESTINATION lib/${LAUNCHER_PACKAGE})
install(DIRECTORY "${PROJECT_SOURCE_DIR}/demo/" DESTINATION share/${LAUNCHER_PACKAGE}/demo)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION share/doc/${LAUNCHER_PACKAGE})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${LAUNCHER_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Launcher maintainers <launcher@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Skinned game launcher for a Mir-style online game, with its operator tool")
set(CPACK_PACKAGE_DESCRIPTION
    "The launcher program that operators pack with their configuration and skin, the \
launcherctl tool that packs it and publishes catalogues, and the demo skin.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's Chinese texts need a CJK font; a Windows game client runs through wine.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
include(CPack)
