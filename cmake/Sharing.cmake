# Sharing rolls to Discord: libcurl (built on OpenSSL) under the core's HTTPS
# client, libsecret under the GTK backend's secret store.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(dicewick_core PUBLIC PkgConfig::CURL)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
target_link_libraries(dicewick_gtk PUBLIC PkgConfig::SECRET)

# The HTTPS client routed to a local server: tests, benchmarks and the test
# build's program only, never a release.
add_library(dicewick_test_seams STATIC ${PROJECT_SOURCE_DIR}/src/platform/posix/routed_https_client.cpp)
target_link_libraries(dicewick_test_seams PUBLIC dicewick_core)
if(DICEWICK_TEST_BUILD)
  target_link_libraries(dicewick_gtk PUBLIC dicewick_test_seams)
  target_compile_definitions(dicewick_gtk PRIVATE DICEWICK_TEST_SEAMS=1)
endif()
