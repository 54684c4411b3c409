# The program's icon is drawn once, as SVG (resources/plimora.svg). At build time
# rsvg-convert makes the installed sizes from it, and icon-rows turns the 32-pixel one
# into icon 100, the window class icon of 32 x 32 pixels in 16 colours.

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(PLIMORA_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/plimora.svg)
set(PLIMORA_ICON_SIZES 16 24 32 48 64 128 256)
set(PLIMORA_ICONS_DIR ${PROJECT_BINARY_DIR}/icons)

set(icon_pngs)
foreach(size ${PLIMORA_ICON_SIZES})
    set(png ${PLIMORA_ICONS_DIR}/${size}x${size}/plimora.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${PLIMORA_ICONS_DIR}/${size}x${size}
                       COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --format png
                               --output ${png} ${PLIMORA_ICON_SVG}
                       DEPENDS ${PLIMORA_ICON_SVG} VERBATIM)
    list(APPEND icon_pngs ${png})
endforeach()
add_custom_target(icons ALL DEPENDS ${icon_pngs})

set(icon_rows ${PROJECT_BINARY_DIR}/generated/icon_rows.cpp)
add_custom_command(OUTPUT ${icon_rows}
                   COMMAND icon-rows ${PLIMORA_ICONS_DIR}/32x32/plimora.png ${icon_rows}
                   DEPENDS icon-rows ${PLIMORA_ICONS_DIR}/32x32/plimora.png VERBATIM
                   COMMENT "Making icon 100 from the 32-pixel icon")
target_sources(plimora_resources PRIVATE ${icon_rows})
