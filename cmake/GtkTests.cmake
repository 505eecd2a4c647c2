# Tests of the GTK backend's parts that run without a display (the GLib main
# loop). Kept apart from dicewick_tests, which links the core alone.
file(GLOB DICEWICK_GTK_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/gtk/*_test.cpp)
if(DICEWICK_GTK_TEST_SOURCES)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(dicewick_gtk_tests ${DICEWICK_GTK_TEST_SOURCES})
  target_link_libraries(dicewick_gtk_tests PRIVATE dicewick_gtk GTest::gtest GTest::gtest_main)
  gtest_discover_tests(dicewick_gtk_tests DISCOVERY_TIMEOUT 60)
endif()
