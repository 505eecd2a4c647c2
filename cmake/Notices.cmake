# The open-source notices of the native half, gathered while building from what the program
# really links and compiles (scripts/notices/native_notices.py), and the check that the built
# notices name every package the page and the program contain.
#
# The page embeds the notices, and the program embeds the page, so the libraries are read
# from a probe: an empty program linked, with every library kept, against the external link
# libraries of `dicewick` itself. The check then compares the notices with the real program.
# Include this after every target of the program is defined.

# Walks the link libraries of `target`: our own targets (their CMake object folders) and the
# imported ones (the system libraries).
function(dicewick_link_closure target out_object_dirs out_imported)
  set(queue ${target})
  set(seen)
  set(object_dirs)
  set(imported_targets)
  while(queue)
    list(POP_FRONT queue item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(is_imported ${item} IMPORTED)
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    if(is_imported)
      list(APPEND imported_targets ${item})
    else()
      list(APPEND object_dirs ${item}.dir)
      get_target_property(type ${item} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${item} LINK_LIBRARIES)
        if(direct)
          list(APPEND queue ${direct})
        endif()
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND queue ${interface})
    endif()
  endwhile()
  set(${out_object_dirs} ${object_dirs} PARENT_SCOPE)
  set(${out_imported} ${imported_targets} PARENT_SCOPE)
endfunction()

dicewick_link_closure(dicewick DICEWICK_PROGRAM_OBJECT_DIRS DICEWICK_PROGRAM_IMPORTED)

add_executable(dicewick_notices_probe ${PROJECT_SOURCE_DIR}/cmake/notices_probe.cpp)
target_link_libraries(dicewick_notices_probe PRIVATE ${DICEWICK_PROGRAM_IMPORTED})
target_link_options(dicewick_notices_probe PRIVATE -Wl,--no-as-needed)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(DICEWICK_NOTICES_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/notices/native_notices.py)
add_custom_command(
  OUTPUT ${DICEWICK_NATIVE_NOTICES}
  COMMAND ${Python3_EXECUTABLE} ${DICEWICK_NOTICES_SCRIPT} notices
          --binary $<TARGET_FILE:dicewick_notices_probe>
          --compile-commands ${CMAKE_BINARY_DIR}/compile_commands.json
          --objects ${DICEWICK_PROGRAM_OBJECT_DIRS}
          --output ${DICEWICK_NATIVE_NOTICES}
  DEPENDS dicewick_notices_probe ${DICEWICK_NOTICES_SCRIPT}
  COMMENT "Gathering the native open-source notices"
  VERBATIM)

if(BUILD_TESTING)
  add_test(NAME notices.cover_shipped_packages
    COMMAND ${DICEWICK_NODE} ${PROJECT_SOURCE_DIR}/scripts/notices/check_notices.mjs
            --dist ${DICEWICK_UI_DIST}
            --modules ${DICEWICK_BUNDLE_MODULES}
            --binary $<TARGET_FILE:dicewick>
            --compile-commands ${CMAKE_BINARY_DIR}/compile_commands.json
            --objects ${DICEWICK_PROGRAM_OBJECT_DIRS})
endif()
