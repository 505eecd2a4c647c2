# Tests of the GTK backend's parts that run without a display (the GLib main
# loop). Kept apart from dicewick_tests, which links no GTK.
find_package(GTest REQUIRED)
include(GoogleTest)
add_executable(dicewick_gtk_tests ${PROJECT_SOURCE_DIR}/tests/gtk/gtk_loop_test.cpp)
target_link_libraries(dicewick_gtk_tests PRIVATE dicewick_platform_gtk dicewick_platform dicewick_base
  GTest::gtest GTest::gtest_main)
gtest_discover_tests(dicewick_gtk_tests DISCOVERY_TIMEOUT 60)
