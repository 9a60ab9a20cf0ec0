# SPDX-License-Identifier: GPL-3.0-or-later
# Every file of data/ packed by zippack into data.zip, and the assembler file that
# links the archive into the executable, made from TEMPLATE (the native and the
# browser builds need different sections). Sets DATA_ASM to that file; the target
# data_zip builds the archive.
function(zorvane_pack_data template)
  file(GLOB DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
  set(DATA_ZIP ${CMAKE_BINARY_DIR}/data.zip)
  # A course catalogue that lists a missing, unreadable or unraceable course stops
  # the build here (natively; the browser build packs the same files).
  set(CHECKED "")
  if(NOT EMSCRIPTEN)
    set(CHECKED ${CMAKE_BINARY_DIR}/courses.checked)
    add_custom_command(OUTPUT ${CHECKED}
      COMMAND check_courses ${CMAKE_SOURCE_DIR}/data
      COMMAND ${CMAKE_COMMAND} -E touch ${CHECKED}
      DEPENDS check_courses ${DATA_FILES}
      COMMENT "Checking the course catalogue")
  endif()
  add_custom_command(OUTPUT ${DATA_ZIP}
    COMMAND zippack ${DATA_ZIP} ${DATA_FILES}
    DEPENDS zippack ${DATA_FILES} ${CHECKED}
    COMMENT "Packing data/ into data.zip")
  add_custom_target(data_zip DEPENDS ${DATA_ZIP})
  configure_file(${template} ${CMAKE_BINARY_DIR}/platform_data.S @ONLY)
  set_source_files_properties(${CMAKE_BINARY_DIR}/platform_data.S
    PROPERTIES OBJECT_DEPENDS ${DATA_ZIP})
  set(DATA_ASM ${CMAKE_BINARY_DIR}/platform_data.S PARENT_SCOPE)
endfunction()
