# The program as a web page (emscripten, WebGL 2): the application's libraries
# unchanged over the Win32 core with its browser driver (platform/win32/web)
# and the Direct3D 8 core with its WebGL platform (platform/d3d8/webgl), the
# D3DX helpers with the browser's image decoders in place of libjpeg-turbo and
# SDL, and data/ packed beside the module. Builds korvalen.js, .wasm, .data and
# index.html.
include_directories(${CMAKE_SOURCE_DIR})
# The download as small as it goes: code optimised for size (the page waits
# on the GPU, not on its own code) and the JavaScript through the Closure
# Compiler, which scripts/build-web.sh installs and names to emcc. Code the
# page's scripts reach from outside the module names properties in quotes.
option(KORVALEN_WEB_SMALL "Optimise the page for size, with the Closure Compiler" OFF)
if(KORVALEN_WEB_SMALL)
  add_compile_options(-Oz)
  add_link_options(-Oz --closure 1)
endif()
add_compile_options(-include ${CMAKE_SOURCE_DIR}/platform/win32/web/charconv_compat.h)
add_subdirectory(platform/files)
add_library(korvalen_platform_trace STATIC platform/trace.cpp)
add_library(korvalen_d3dx STATIC
  platform/d3dx/file_read.cpp platform/d3dx/image.cpp platform/d3dx/matrices.cpp platform/d3dx/mip_chain.cpp
  platform/d3dx/texture_from_file.cpp platform/d3dx/image_browser.cpp)
target_link_libraries(korvalen_d3dx PUBLIC korvalen_platform_files korvalen_platform_trace)
# The Win32 core's objects and its browser driver in one library (the two call each other).
add_subdirectory(platform/win32)
set(win32_web clock.cpp cursor.cpp driver.cpp events.cpp keymap.cpp message_box.cpp translate.cpp window.cpp)
list(TRANSFORM win32_web PREPEND platform/win32/web/)
add_library(korvalen_platform_web STATIC ${win32_web} $<TARGET_OBJECTS:korvalen_platform_win32>)
target_link_libraries(korvalen_platform_web PUBLIC korvalen_platform_trace)
# The Direct3D 8 core in the GLES dialect (the shader pipeline only) with the
# WebGL platform beside it, as one library: each calls the other.
add_library(korvalen_platform_d3d8 STATIC
  platform/d3d8/d3d8_math.cpp platform/d3d8/device.cpp platform/d3d8/direct3d.cpp platform/d3d8/gl_objects.cpp
  platform/d3d8/glsl_pipeline.cpp platform/d3d8/resource.cpp platform/d3d8/state_apply.cpp platform/d3d8/surface.cpp
  platform/d3d8/texture.cpp platform/d3d8/translate.cpp platform/d3d8/vertex_buffer.cpp
  platform/d3d8/webgl/direct3d.cpp platform/d3d8/webgl/output.cpp)
target_compile_definitions(korvalen_platform_d3d8 PUBLIC KORVALEN_GLES=1)
target_link_libraries(korvalen_platform_d3d8 PUBLIC korvalen_platform_web korvalen_platform_trace)
add_subdirectory(globals)
add_subdirectory(app)
add_subdirectory(scene)
add_subdirectory(overlay)
add_subdirectory(screenshot)

add_executable(korvalen platform/win32/web/main.cpp)
target_link_libraries(korvalen PRIVATE
  korvalen_app korvalen_scene korvalen_overlay korvalen_screenshot korvalen_globals
  korvalen_d3dx korvalen_platform_d3d8 korvalen_platform_web)
set(web_data ${CMAKE_SOURCE_DIR}/data)
target_link_options(korvalen PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=1048576
  # Nothing below 64 KiB, as on Windows: MAKEINTRESOURCE values and pointers stay apart.
  -sGLOBAL_BASE=65536
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sEXIT_RUNTIME=1
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/platform/win32/web/pre.js"
  "SHELL:--preload-file ${web_data}/init.txt@data/init.txt"
  "SHELL:--preload-file ${web_data}/font.bmp@data/font.bmp"
  "SHELL:--preload-file ${web_data}/textura.JPG@data/textura.JPG"
  "SHELL:--preload-file ${web_data}/FONT-LICENSE@data/FONT-LICENSE")
set_property(TARGET korvalen APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/win32/web/pre.js ${web_data}/init.txt ${web_data}/font.bmp ${web_data}/textura.JPG)
configure_file(${CMAKE_SOURCE_DIR}/platform/win32/web/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
