# SPDX-License-Identifier: GPL-3.0-or-later
# The race core (src/core/): the code that decides a race, built with no SDL,
# OpenGL or window so that the game, the page, the node programs and a server
# link the same race. It links zlib (ZORVANE_RACE_ZLIB, a target or a library)
# and the maths library alone. Its floating point must come out the same in every
# build: no contraction into fused multiply-adds, whatever the build adds.
file(GLOB RACE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/core/*.cpp)
add_library(zorvane_race STATIC ${RACE_SOURCES})
# Its users name its headers "core/race.h"; its own sources see nothing else of
# src/, so no game header can slip in.
target_include_directories(zorvane_race INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(zorvane_race PRIVATE -ffp-contract=off)
target_link_libraries(zorvane_race PUBLIC ${ZORVANE_RACE_ZLIB} m)
