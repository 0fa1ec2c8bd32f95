# Installing Dusklick as a desktop program:
#
#   cmake --install build --prefix P
#
#   P/bin/dusklick                      launcher (shell script)
#   P/libexec/dusklick/dusklick         the game itself
#   P/share/dusklick/assets/            everything the game reads
#   P/share/applications/dusklick.desktop
#   P/share/metainfo/io.github.dusklick.Dusklick.metainfo.xml
#   P/share/icons/hicolor/NxN/apps/dusklick.png
#   P/share/man/man6/dusklick.6
#
# The game only knows ./assets/, so the launcher changes into
# P/share/dusklick first. It finds that folder relative to itself, which keeps
# the installed tree movable; that is why every install folder below must be
# relative to the prefix.

include(GNUInstallDirs)

set(DUSKLICK_APP_ID io.github.dusklick.Dusklick)
set(DUSKLICK_ICON_SIZES 32 64 128 256)

foreach(dir BINDIR LIBEXECDIR DATADIR)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
        message(FATAL_ERROR "CMAKE_INSTALL_${dir} must be relative to the prefix "
            "(the launcher finds the game relative to itself), not ${CMAKE_INSTALL_${dir}}")
    endif()
endforeach()

# A distribution's games go elsewhere: the program people start in games/,
# the game's own binary in lib/games/dusklick, its data in share/games.
option(DUSKLICK_GAMES_LAYOUT "Install in the games folders of a distribution (packages)" OFF)
if(DUSKLICK_GAMES_LAYOUT)
    set(DUSKLICK_LAUNCHER_DIR games)
    set(DUSKLICK_GAME_DIR lib/games/dusklick)
    set(DUSKLICK_DATA_DIR ${CMAKE_INSTALL_DATADIR}/games/dusklick)
else()
    set(DUSKLICK_LAUNCHER_DIR ${CMAKE_INSTALL_BINDIR})
    set(DUSKLICK_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/dusklick)
    set(DUSKLICK_DATA_DIR ${CMAKE_INSTALL_DATADIR}/dusklick)
endif()

# ---- launcher -------------------------------------------------------------
file(RELATIVE_PATH DUSKLICK_BIN_TO_DATA
    /prefix/${DUSKLICK_LAUNCHER_DIR} /prefix/${DUSKLICK_DATA_DIR})
file(RELATIVE_PATH DUSKLICK_BIN_TO_GAME
    /prefix/${DUSKLICK_LAUNCHER_DIR} /prefix/${DUSKLICK_GAME_DIR}/dusklick)
set(DUSKLICK_LIBRARY_ARCHITECTURE ${CMAKE_LIBRARY_ARCHITECTURE})
configure_file(${CMAKE_SOURCE_DIR}/data/dusklick.in ${CMAKE_BINARY_DIR}/install/dusklick @ONLY)

# ---- icons ----------------------------------------------------------------
# Rendered from the one SVG at every hicolor size.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(ICON_SOURCE ${CMAKE_SOURCE_DIR}/data/dusklick-icon.svg)
set(ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(ICON_FILES)
foreach(size IN LISTS DUSKLICK_ICON_SIZES)
    set(icon ${ICON_DIR}/${size}x${size}/dusklick.png)
    add_custom_command(
        OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ICON_DIR}/${size}x${size}
        COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --format png -o ${icon} ${ICON_SOURCE}
        DEPENDS ${ICON_SOURCE}
        COMMENT "Rendering the ${size}x${size} desktop icon"
        VERBATIM)
    list(APPEND ICON_FILES ${icon})
endforeach()
add_custom_target(icons ALL DEPENDS ${ICON_FILES})

# ---- what goes where ------------------------------------------------------
install(TARGETS dusklick RUNTIME DESTINATION ${DUSKLICK_GAME_DIR})
install(DIRECTORY ${ASSET_DIR}/ DESTINATION ${DUSKLICK_DATA_DIR}/assets)
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/dusklick DESTINATION ${DUSKLICK_LAUNCHER_DIR})
if(DUSKLICK_GAMES_LAYOUT)
    # A package ships its manual page compressed, and says where everything
    # comes from and under which licence.
    find_program(GZIP_PROGRAM gzip REQUIRED)
    set(MANUAL_GZ ${CMAKE_BINARY_DIR}/install/dusklick.6.gz)
    set(CHANGELOG_GZ ${CMAKE_BINARY_DIR}/install/changelog.Debian.gz)
    add_custom_command(OUTPUT ${MANUAL_GZ} ${CHANGELOG_GZ}
        COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/data/dusklick.6 > ${MANUAL_GZ}
        COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/data/debian/changelog > ${CHANGELOG_GZ}
        DEPENDS ${CMAKE_SOURCE_DIR}/data/dusklick.6 ${CMAKE_SOURCE_DIR}/data/debian/changelog
        VERBATIM)
    add_custom_target(package_docs ALL DEPENDS ${MANUAL_GZ} ${CHANGELOG_GZ})
    install(FILES ${MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
    install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dusklick)
else()
    install(FILES ${CMAKE_SOURCE_DIR}/data/dusklick.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/dusklick.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/${DUSKLICK_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS DUSKLICK_ICON_SIZES)
    install(FILES ${ICON_DIR}/${size}x${size}/dusklick.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# ---- test -----------------------------------------------------------------
# Installs into a temporary prefix, validates the desktop files, then plays
# the installed launcher in a real X window.
if(BUILD_TESTING)
    add_test(NAME install.e2e
        COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/install_e2e.py
            --cmake ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --assets ${ASSET_DIR}
            --app-id ${DUSKLICK_APP_ID})
    # A real window under load is slow to answer: nothing else runs beside it.
    set_tests_properties(install.e2e PROPERTIES
        LABELS slow
        RUN_SERIAL TRUE
        ENVIRONMENT "${HEADLESS_ENV}"
        TIMEOUT 240)
    # The launcher around the game on SDL's dummy drivers: its log, the calls
    # it passes straight through, the signals and the status.
    add_test(NAME launcher.e2e
        COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/launcher_e2e.py
            --cmake ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --version ${PROJECT_VERSION})
    set_tests_properties(launcher.e2e PROPERTIES
        LABELS slow
        ENVIRONMENT "${HEADLESS_ENV}"
        TIMEOUT 180)
endif()

# ---- Debian package (tools/make-deb.sh) -----------------------------------
# The package is built in a tree of its own below this one, installed on the
# machine, played and purged again (tests/deb_e2e.py). Once per CI run: the
# sanitizer build would only build the same package again.
if(BUILD_TESTING AND NOT DUSKLICK_GAMES_LAYOUT AND NOT DUSKLICK_SANITIZE)
    add_test(NAME deb.e2e
        COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/deb_e2e.py
            --source ${CMAKE_SOURCE_DIR} --build ${CMAKE_BINARY_DIR} --assets ${ASSET_DIR})
    set_tests_properties(deb.e2e PROPERTIES
        LABELS slow
        RUN_SERIAL TRUE
        ENVIRONMENT "${HEADLESS_ENV}"
        SKIP_RETURN_CODE 77
        TIMEOUT 900)
    # The arm64 package, cross-built against the sysroot the arm64 suite uses:
    # its contents checked and its program started under qemu-user.
    add_test(NAME deb.arm64
        COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/deb_e2e.py --arch arm64
            --source ${CMAKE_SOURCE_DIR} --build ${CMAKE_BINARY_DIR} --assets ${ASSET_DIR})
    set_tests_properties(deb.arm64 PROPERTIES LABELS slow TIMEOUT 1500)
    # The handheld port (tools/make-port.sh), cross-built against the same
    # sysroot: its folder and zip checked, then started by its own launcher
    # under qemu-user on a root of nothing but glibc, the C++ runtime and
    # SDL2, with and without a stand-in for the port manager.
    add_test(NAME port.arm64
        COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/port_e2e.py
            --source ${CMAKE_SOURCE_DIR} --build ${CMAKE_BINARY_DIR})
    set_tests_properties(port.arm64 PROPERTIES LABELS slow TIMEOUT 1500)
endif()

# CPack's DEB generator, not Debian's own tools: the install rules above are
# the one description of what goes where, so the package cannot drift from
# what `cmake --install` and its test see; dpkg-shlibdeps still computes the
# dependencies from the binary.
if(DUSKLICK_GAMES_LAYOUT)
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME dusklick)
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGE_CONTACT "Dusklick developers <dusklick@users.noreply.github.com>")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
        "night-time ice-cream stand arcade game for the creatures of the night")
    # CPack puts the summary above this as the synopsis line.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Ghosts, vampires, mummies, werewolves and witches queue at the counter of a\n\
stand that opens at dusk and closes at dawn, each with an order and less\n\
patience than the last. Bake the cones, fill them at the machines and serve\n\
before they turn away. Twenty levels in four nights, played with a pad or\n\
by touch and mouse on a 320x240 screen, scaled up on a desktop.")
    set(CPACK_DEBIAN_PACKAGE_SECTION games)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/dusklick/dusklick")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
    set(CPACK_STRIP_FILES ON)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    if(DUSKLICK_DEB_ARCHITECTURE)
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${DUSKLICK_DEB_ARCHITECTURE})
    endif()
    # Cross-built, the libraries the game links lie in the sysroot, where
    # dpkg-shlibdeps would not look by itself.
    if(CMAKE_CROSSCOMPILING AND DUSKLICK_SYSROOT)
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
            ${DUSKLICK_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}
            ${DUSKLICK_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE})
    endif()
    include(CPack)
endif()
