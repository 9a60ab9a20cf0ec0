# SPDX-License-Identifier: GPL-3.0-or-later
# The browser build (emcmake, from scripts/web.sh): the same game sources with
# SDL and SDL_mixer from emscripten's emulation, OpenGL 1.1 from the page's own
# immediate mode over WebGL (src/platform_web_gl.cpp), and zlib, minizip and
# libpng built for the browser into ZORVANE_WEB_DEPS. Writes zorvane.html, .js and
# .wasm, and data.zip, which the page fetches on its own (the browser keeps it
# across new versions of the code). No tests, tools or benchmarks here: those stay
# native.
set(ZORVANE_WEB_DEPS "" CACHE PATH "Prefix of zlib, minizip and libpng built for the browser")
if(NOT EXISTS "${ZORVANE_WEB_DEPS}/lib/libpng.a")
  message(FATAL_ERROR "ZORVANE_WEB_DEPS has no libpng.a: build with scripts/web.sh")
endif()

add_library(web_deps INTERFACE)
target_include_directories(web_deps INTERFACE ${ZORVANE_WEB_DEPS}/include)
target_link_libraries(web_deps INTERFACE ${ZORVANE_WEB_DEPS}/lib/libminizip.a
                      ${ZORVANE_WEB_DEPS}/lib/libpng.a ${ZORVANE_WEB_DEPS}/lib/libz.a)

# The packer runs under node, reading and writing the real files.
add_executable(zippack tools/zippack.cpp)
target_link_libraries(zippack PRIVATE web_deps)
# Compiled synchronously: newer node has a fetch the loader would use on a path.
target_link_options(zippack PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0)
# Plain node: the toolchain's emulator flags are refused by newer node.
find_program(NODE_EXECUTABLE NAMES node nodejs REQUIRED)
set_target_properties(zippack PROPERTIES CROSSCOMPILING_EMULATOR ${NODE_EXECUTABLE})

# The race core as natively, on the browser's zlib.
add_library(web_zlib INTERFACE)
target_include_directories(web_zlib INTERFACE ${ZORVANE_WEB_DEPS}/include)
target_link_libraries(web_zlib INTERFACE ${ZORVANE_WEB_DEPS}/lib/libz.a)
set(ZORVANE_RACE_ZLIB web_zlib)
include(cmake/race.cmake)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(FILTER GAME_SOURCES EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/core/")
# The page's fetch() stands in for libcurl.
list(REMOVE_ITEM GAME_SOURCES ${CMAKE_SOURCE_DIR}/src/main.cpp
     ${CMAKE_SOURCE_DIR}/src/world_net.cpp)
add_library(zorvane_game STATIC ${GAME_SOURCES})
target_include_directories(zorvane_game PUBLIC ${CMAKE_SOURCE_DIR}/src)
set_source_files_properties(src/settings.cpp PROPERTIES
  COMPILE_DEFINITIONS ZORVANE_VERSION="${PROJECT_VERSION}")
# The emulation's gaps are filled ahead of every game source, so the sources stay
# as they are natively; the race core has no GL to fill.
target_compile_options(zorvane_game PUBLIC -include ${CMAKE_SOURCE_DIR}/src/platform_web.h)
# The page's immediate mode calls WebGL by GL's names, which platform_web.h sends
# to it everywhere else.
set_source_files_properties(src/platform_web_gl.cpp PROPERTIES
  COMPILE_DEFINITIONS ZORVANE_WEB_GL_LAYER)
target_link_libraries(zorvane_game PUBLIC zorvane_race web_deps)
# The world board's answers are JSON: the same header-only library as natively,
# from the system's include folder alone (the rest of it is not for the browser).
find_path(ZORVANE_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/json-include)
file(CREATE_LINK ${ZORVANE_NLOHMANN_DIR}/nlohmann ${CMAKE_BINARY_DIR}/json-include/nlohmann
     SYMBOLIC)
target_include_directories(zorvane_game SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/json-include)

# The page fetches the archive; the node programs below have it linked in.
zorvane_pack_data(${CMAKE_SOURCE_DIR}/src/platform_data_web.S.in)
# The page's archive leaves out the music, which the page fetches after the start
# as a file of its own: the start screen waits only for what the intro needs.
file(GLOB PAGE_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set(MUSIC_FILE ${CMAKE_SOURCE_DIR}/data/Galaxy_loop.ogg)
list(REMOVE_ITEM PAGE_DATA_FILES ${MUSIC_FILE})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/page.zip
  COMMAND zippack ${CMAKE_BINARY_DIR}/page.zip ${PAGE_DATA_FILES}
  COMMAND ${CMAKE_COMMAND} -E copy ${MUSIC_FILE} ${CMAKE_BINARY_DIR}/music.ogg
  DEPENDS zippack ${PAGE_DATA_FILES} ${MUSIC_FILE}
  COMMENT "Packing data/ but the music into page.zip")
add_custom_target(page_zip DEPENDS ${CMAKE_BINARY_DIR}/page.zip)
add_executable(zorvane src/main.cpp)
add_dependencies(zorvane data_zip page_zip)
target_link_libraries(zorvane PRIVATE zorvane_game)
set_target_properties(zorvane PROPERTIES SUFFIX ".html")
set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)
target_link_options(zorvane PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -sMINIFY_HTML=0
  -lidbfs.js -sINVOKE_RUN=0 -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=callMain,ccall,UTF8ToString --shell-file ${WEB_DIR}/shell.html --pre-js ${WEB_DIR}/pre.js
  --js-library ${WEB_DIR}/library.js)
set_property(TARGET zorvane APPEND PROPERTY LINK_DEPENDS
  ${WEB_DIR}/shell.html ${WEB_DIR}/pre.js ${WEB_DIR}/library.js)

# Headless under node, to replay one build's races in the other: the game (for
# --verify; the same objects as the page's), the tests' scripted race and the
# races and hashes that must agree with the native build's, on the real files.
# Run them as node zorvane_node.js --verify FILE.
add_executable(zorvane_node src/main.cpp ${DATA_ASM})
add_executable(race_finish tests/tools/race_finish.cpp ${DATA_ASM})
add_executable(race_cross tests/tools/race_cross.cpp ${DATA_ASM})
foreach(program zorvane_node race_finish race_cross)
  add_dependencies(${program} data_zip)
  target_link_libraries(${program} PRIVATE zorvane_game)
  target_link_options(${program} PRIVATE -sNODERAWFS=1
    -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0 -sENVIRONMENT=node
    --pre-js ${CMAKE_SOURCE_DIR}/tools/node_env.js --js-library ${WEB_DIR}/library.js)
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tools/node_env.js
    ${WEB_DIR}/library.js)
endforeach()
