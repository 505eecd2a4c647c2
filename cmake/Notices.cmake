# The open-source notices of the native half, gathered while building from what the program
# really links and compiles (scripts/notices/native_notices.py). The check that the built
# notices name every package the page and the program contain is scripts/notices/CMakeLists.txt.
#
# The page embeds the notices, and the program embeds the page, so the libraries are read
# from a probe: an empty program linked, with every shared library kept, against all of the
# program's own libraries but the one that holds the page. The check then compares the
# notices with the real program.
# Include this after every target of the program is defined.

# Our own libraries that `target` links, directly or through others.
function(dicewick_own_libraries target out)
  set(queue ${target})
  set(seen)
  while(queue)
    list(POP_FRONT queue item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    # Imported targets of a subfolder are not visible here; they come along with the library
    # that links them.
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    get_target_property(is_imported ${item} IMPORTED)
    if(is_imported)
      continue()
    endif()
    list(APPEND seen ${item})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(linked ${item} ${property})
      if(linked)
        list(APPEND queue ${linked})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

dicewick_own_libraries(dicewick DICEWICK_PROGRAM_TARGETS)
set(DICEWICK_PROGRAM_OBJECT_DIRS)
set(DICEWICK_PROBE_LIBRARIES)
foreach(item ${DICEWICK_PROGRAM_TARGETS})
  list(APPEND DICEWICK_PROGRAM_OBJECT_DIRS ${item}.dir)
  get_target_property(type ${item} TYPE)
  get_target_property(sources ${item} SOURCES)
  if(type STREQUAL "EXECUTABLE" OR ${DICEWICK_EMBEDDED_CPP} IN_LIST sources)
    continue()
  endif()
  list(APPEND DICEWICK_PROBE_LIBRARIES ${item})
endforeach()

add_executable(dicewick_notices_probe ${PROJECT_SOURCE_DIR}/cmake/notices_probe.cpp)
target_link_libraries(dicewick_notices_probe PRIVATE ${DICEWICK_PROBE_LIBRARIES})
target_link_options(dicewick_notices_probe PRIVATE -Wl,--no-as-needed)

# Libraries the program opens itself at run time (by soname), listed like linked ones.
get_property(DICEWICK_OPENED_LIBRARIES GLOBAL PROPERTY DICEWICK_OPENED_LIBRARIES)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(DICEWICK_NOTICES_SCRIPT ${PROJECT_SOURCE_DIR}/scripts/notices/native_notices.py)
add_custom_command(
  OUTPUT ${DICEWICK_NATIVE_NOTICES}
  COMMAND ${Python3_EXECUTABLE} ${DICEWICK_NOTICES_SCRIPT} notices
          --binary $<TARGET_FILE:dicewick_notices_probe>
          --compile-commands ${CMAKE_BINARY_DIR}/compile_commands.json
          --objects ${DICEWICK_PROGRAM_OBJECT_DIRS}
          --opens ${DICEWICK_OPENED_LIBRARIES}
          --output ${DICEWICK_NATIVE_NOTICES}
  DEPENDS dicewick_notices_probe ${DICEWICK_NOTICES_SCRIPT}
  COMMENT "Gathering the native open-source notices"
  VERBATIM)
