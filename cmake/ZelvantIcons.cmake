# Icons as PNGs for Qt builds without QtSvg: each SVG becomes <name>.png, <name>@2x.png and
# <name>@3x.png. The 1x size is 48 px, above the largest size the interface draws an icon at
# (40), so every icon is scaled down, never up. A cross build makes the renderer with the
# host's compiler and Qt (its QtSvg), since the target's programs cannot run here.
set(ZELVANT_ICON_PNG_SIZE 48)

if(TARGET svg-to-png AND NOT CMAKE_CROSSCOMPILING)
  set(ZELVANT_SVG_TO_PNG $<TARGET_FILE:svg-to-png>)
  set(ZELVANT_SVG_TO_PNG_DEPENDS svg-to-png)
elseif(NOT TARGET zelvant_host_svg_to_png)
  include(ExternalProject)
  set(host_dir ${CMAKE_BINARY_DIR}/host-svg-to-png)
  ExternalProject_Add(zelvant_host_svg_to_png
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/svg-to-png
    BINARY_DIR ${host_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${host_dir}/svg-to-png)
  set(ZELVANT_SVG_TO_PNG ${host_dir}/svg-to-png)
  set(ZELVANT_SVG_TO_PNG_DEPENDS zelvant_host_svg_to_png)
endif()

# zelvant_icon_pngs(<out-var> <out-dir> <svg>...): the PNG files, relative to <out-dir>/.., as
# icons/<name>[@Nx].png, made by one command.
function(zelvant_icon_pngs out_var out_dir)
  set(outputs)
  set(names)
  foreach(svg ${ARGN})
    get_filename_component(name ${svg} NAME_WE)
    foreach(suffix "" "@2x" "@3x")
      list(APPEND outputs ${out_dir}/icons/${name}${suffix}.png)
    endforeach()
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${ZELVANT_SVG_TO_PNG} --icons ${out_dir}/icons ${ZELVANT_ICON_PNG_SIZE} ${ARGN}
    DEPENDS ${ARGN} ${ZELVANT_SVG_TO_PNG_DEPENDS}
    COMMENT "Rendering the icons as PNGs" VERBATIM)
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
