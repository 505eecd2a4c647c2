# The local HTTPS server that stands in for Discord in tests and benchmarks.
find_package(OpenSSL REQUIRED)
add_library(dicewick_https_test_server STATIC ${PROJECT_SOURCE_DIR}/tests/native/support/local_https_server.cpp)
target_include_directories(dicewick_https_test_server PUBLIC ${PROJECT_SOURCE_DIR}/tests/native)
target_link_libraries(dicewick_https_test_server PUBLIC OpenSSL::SSL Threads::Threads)
target_link_libraries(dicewick_tests PRIVATE dicewick_https_test_server dicewick_test_seams)

# The secret store against a real GNOME Keyring in a private D-Bus session,
# and without any keyring (nothing may be written anywhere then).
add_executable(dicewick_keyring_tests ${PROJECT_SOURCE_DIR}/tests/keyring/secret_service_store_test.cpp)
target_link_libraries(dicewick_keyring_tests PRIVATE dicewick_gtk GTest::gtest GTest::gtest_main)
set(DICEWICK_WITH_KEYRING ${PROJECT_SOURCE_DIR}/tests/keyring/with_keyring.sh)
add_test(NAME keyring.real COMMAND sh ${DICEWICK_WITH_KEYRING} $<TARGET_FILE:dicewick_keyring_tests>
         --gtest_filter=Keyring.*)
add_test(NAME keyring.none COMMAND sh ${DICEWICK_WITH_KEYRING} --no-keyring $<TARGET_FILE:dicewick_keyring_tests>
         --gtest_filter=NoKeyring.*)
set_tests_properties(keyring.real keyring.none PROPERTIES TIMEOUT 120)

# bench/share_posting.sh runs it.
add_executable(share_posting_bench ${PROJECT_SOURCE_DIR}/bench/share_posting.cpp)
target_link_libraries(share_posting_bench PRIVATE dicewick_https_test_server dicewick_test_seams dicewick_fakes)
