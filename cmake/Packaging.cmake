# Installation and the Debian package (cpack -G DEB), laid out the way Debian places things:
#   bin/launcherctl                     the operator's tool, on the PATH
#   lib/game-launcher/launcher          the unpacked launcher program operators pack; a program
#                                       of the package, not a command (no configuration yet), and
#                                       architecture-dependent, so under lib/, not share/
#   lib/game-launcher/skin_art          draws the demo skin's pictures
#   share/game-launcher/demo/           the demo skin's text form and news page
#   share/doc/game-launcher/README.md   the operator's guide and the player's section, with the
#                                       copyright file and changelog Debian asks for
#   share/man/man1/launcherctl.1.gz     from launcherctl's help of every command (help2man), so it cannot go stale
#   share/man/man6/launcher.6.gz        the launcher program's page
#   share/bash-completion/completions/launcherctl
# The operator profile (ciphers, keys) is compiled into the programs and never installed.
set(LAUNCHER_PACKAGE game-launcher)
set(LAUNCHER_PACKAGE_CONTACT "Game launcher maintainers <maintainers@game-launcher.example>"
    CACHE STRING "The package's maintainer, as Debian writes it: Name <address>")

install(TARGETS launcherctl RUNTIME DESTINATION bin)
install(TARGETS launcher skin_art RUNTIME DESTINATION lib/${LAUNCHER_PACKAGE})
install(DIRECTORY "${PROJECT_SOURCE_DIR}/demo/" DESTINATION share/${LAUNCHER_PACKAGE}/demo)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/packaging/copyright"
        DESTINATION share/doc/${LAUNCHER_PACKAGE})

# Debian keeps changelogs and manual pages compressed.
set(packaging_out "${PROJECT_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${packaging_out}")
configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in" "${packaging_out}/changelog" @ONLY)
execute_process(COMMAND gzip -9n -c "${packaging_out}/changelog"
                OUTPUT_FILE "${packaging_out}/changelog.gz")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${PROJECT_SOURCE_DIR}/packaging/launcher.6")
execute_process(COMMAND gzip -9n -c "${PROJECT_SOURCE_DIR}/packaging/launcher.6"
                OUTPUT_FILE "${packaging_out}/launcher.6.gz")
install(FILES "${packaging_out}/changelog.gz" DESTINATION share/doc/${LAUNCHER_PACKAGE})
install(FILES "${packaging_out}/launcher.6.gz" DESTINATION share/man/man6)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/launcherctl.bash-completion"
        DESTINATION share/bash-completion/completions RENAME launcherctl)
# Builds without help2man (a developer's) skip the page; scripts/package checks the package has it.
find_program(HELP2MAN help2man)
if(HELP2MAN)
    add_custom_command(OUTPUT "${packaging_out}/launcherctl.1.gz"
        COMMAND sh -c "\"$1\" --no-info --section=1 --help-option='help --all' --name='the game launcher operator tool' --include=\"$4\" \"$2\" | gzip -9n >\"$3\""
                sh "${HELP2MAN}" "$<TARGET_FILE:launcherctl>" "${packaging_out}/launcherctl.1.gz"
                "${PROJECT_SOURCE_DIR}/packaging/launcherctl.h2m"
        DEPENDS launcherctl "${PROJECT_SOURCE_DIR}/packaging/launcherctl.h2m" VERBATIM)
    add_custom_target(launcherctl_man ALL DEPENDS "${packaging_out}/launcherctl.1.gz")
    install(FILES "${packaging_out}/launcherctl.1.gz" DESTINATION share/man/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${LAUNCHER_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${LAUNCHER_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Skinned game launcher for a Mir-style online game, with its operator tool")
# Debian shows the description as lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "The launcher program that operators pack with their configuration and skin,\n\
the launcherctl tool that packs it and publishes catalogues, and the demo skin.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": the package holds no game, only the launcher operators pack and their tool.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opened on the first transfer rather than linked, so the library scan does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4")
# The window's Chinese texts need a CJK font; a Windows game client runs through wine.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
include(CPack)
