# The sanitizer flags, in one place: the sanitized test builds (DICEWICK_SANITIZE) and the fuzz
# targets (fuzz/CMakeLists.txt) take them from here. Every report is fatal, so a report fails
# the test or the fuzz run it came from.

# dicewick_sanitizer_flags(<kinds> <out>): the compile and link flags for -fsanitize=<kinds>,
# e.g. "address,undefined" or "thread".
function(dicewick_sanitizer_flags kinds out)
  set(${out} -fsanitize=${kinds} -fno-sanitize-recover=all -fno-omit-frame-pointer PARENT_SCOPE)
endfunction()

# Adds the run-time options of the sanitizers (cmake/sanitizer_options.c) to every executable
# defined in `dir` and below it, so a report halts the test however it is started.
function(dicewick_sanitizer_options dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sanitizer_options.c)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    dicewick_sanitizer_options(${subdir})
  endforeach()
endfunction()
