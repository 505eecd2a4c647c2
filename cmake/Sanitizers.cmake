# The sanitizer flags, in one place: the sanitized test builds (DICEWICK_SANITIZE) and the fuzz
# build (DICEWICK_FUZZ) take them from here. Every report is fatal, so a report fails
# the test or the fuzz run it came from.

# dicewick_sanitizer_flags(<kinds> <out>): the compile and link flags for -fsanitize=<kinds>,
# e.g. "address,undefined" or "thread".
function(dicewick_sanitizer_flags kinds out)
  set(${out} -fsanitize=${kinds} -fno-sanitize-recover=all -fno-omit-frame-pointer PARENT_SCOPE)
endfunction()

# dicewick_targets_in(<dir> <type> <out>): the targets of that type (EXECUTABLE, STATIC_LIBRARY,
# ...) defined in `dir` and below it.
function(dicewick_targets_in dir type out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(target_type ${target} TYPE)
    if(target_type STREQUAL type)
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    dicewick_targets_in(${subdir} ${type} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Adds the run-time options of the sanitizers (cmake/sanitizer_options.c) to every executable
# defined in `dir` and below it, so a report halts the test however it is started.
function(dicewick_sanitizer_options dir)
  dicewick_targets_in(${dir} EXECUTABLE targets)
  foreach(target ${targets})
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sanitizer_options.c)
  endforeach()
endfunction()

# The fuzz build: every library defined in `dir` and below it compiled with the address and
# undefined-behaviour sanitizers and libFuzzer's coverage; whatever links one of them links the
# sanitizers' run time. The fuzz targets themselves add libFuzzer (fuzz/CMakeLists.txt).
function(dicewick_fuzz_libraries dir)
  dicewick_sanitizer_flags(address,undefined flags)
  dicewick_targets_in(${dir} STATIC_LIBRARY targets)
  foreach(target ${targets})
    target_compile_options(${target} PRIVATE ${flags} -fsanitize=fuzzer-no-link -g -O1)
    target_link_options(${target} INTERFACE ${flags})
  endforeach()
endfunction()
