# The local HTTPS server that stands in for Discord in tests and benchmarks.
find_package(OpenSSL REQUIRED)
add_library(dicewick_https_test_server STATIC ${PROJECT_SOURCE_DIR}/tests/native/support/local_https_server.cpp)
target_include_directories(dicewick_https_test_server PUBLIC ${PROJECT_SOURCE_DIR}/tests/native)
target_link_libraries(dicewick_https_test_server PUBLIC OpenSSL::SSL Threads::Threads)
target_link_libraries(dicewick_tests PRIVATE dicewick_https_test_server dicewick_test_seams)
