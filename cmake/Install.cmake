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

set(DUSKLICK_GAME_DIR ${CMAKE_INSTALL_LIBEXECDIR}/dusklick)
set(DUSKLICK_DATA_DIR ${CMAKE_INSTALL_DATADIR}/dusklick)

# ---- launcher -------------------------------------------------------------
file(RELATIVE_PATH DUSKLICK_BIN_TO_DATA
    /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${DUSKLICK_DATA_DIR})
file(RELATIVE_PATH DUSKLICK_BIN_TO_GAME
    /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${DUSKLICK_GAME_DIR}/dusklick)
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
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/dusklick DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/dusklick.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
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
add_test(NAME install.e2e
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/install_e2e.py
        --cmake ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --assets ${ASSET_DIR}
        --app-id ${DUSKLICK_APP_ID})
# A real window under load is slow to answer: nothing else runs beside it.
set_tests_properties(install.e2e PROPERTIES
    RUN_SERIAL TRUE
    ENVIRONMENT "${HEADLESS_ENV}"
    TIMEOUT 240)
