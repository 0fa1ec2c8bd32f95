# What makes the page installable and playable offline: its icons, the web
# app manifest, and a service worker whose cache is named by a hash of the
# files it keeps, so that each build has a cache of its own.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(DUSKLICK_WEB_ICON "${CMAKE_SOURCE_DIR}/data/dusklick-icon.svg")
set(web_offline_files)
foreach(size 32 192 512)
    set(icon "${DUSKLICK_WEB_PAGE}/icon-${size}.png")
    add_custom_command(OUTPUT "${icon}"
        COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --format png -o "${icon}"
                "${DUSKLICK_WEB_ICON}"
        DEPENDS "${DUSKLICK_WEB_ICON}"
        VERBATIM)
    list(APPEND web_offline_files "${icon}")
endforeach()
add_custom_command(OUTPUT "${DUSKLICK_WEB_PAGE}/dusklick.webmanifest"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_SOURCE_DIR}/dusklick.webmanifest"
            "${DUSKLICK_WEB_PAGE}/dusklick.webmanifest"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/dusklick.webmanifest"
    VERBATIM)
list(APPEND web_offline_files "${DUSKLICK_WEB_PAGE}/dusklick.webmanifest")

# Everything a second visit needs with the server gone. The worker is made
# after the program and the data, from their bytes.
set(web_kept index.html dusklick.js dusklick.wasm dusklick.data shlop.ttf
    dusklick.webmanifest icon-32.png icon-192.png icon-512.png)
set(web_kept_made)
foreach(name IN LISTS DUSKLICK_WEB_STREAMED)
    list(APPEND web_kept "assets/${name}")
    list(APPEND web_kept_made "${DUSKLICK_WEB_PAGE}/assets/${name}")
endforeach()
add_custom_command(OUTPUT "${DUSKLICK_WEB_PAGE}/sw.js"
    COMMAND ${CMAKE_COMMAND} -DPAGE=${DUSKLICK_WEB_PAGE} "-DFILES=${web_kept}"
            -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/sw.js.in
            -P ${CMAKE_CURRENT_SOURCE_DIR}/serviceworker.cmake
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/sw.js.in" "${CMAKE_CURRENT_SOURCE_DIR}/serviceworker.cmake"
            "${DUSKLICK_WEB_PAGE}/index.html" "${DUSKLICK_WEB_PAGE}/shlop.ttf" ${web_offline_files}
            ${web_kept_made}
            dusklick "$<TARGET_FILE:dusklick>"
    VERBATIM)
add_custom_target(web_offline ALL DEPENDS "${DUSKLICK_WEB_PAGE}/sw.js")
add_dependencies(web_offline dusklick web_page web_data)
