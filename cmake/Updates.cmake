# Updates: libcurl with OpenSSL for the update server, OpenSSL for the
# signature check. The test seams (endpoint, certificate authority, public
# key from the environment) exist in test builds only.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(OpenSSL 3 REQUIRED)
target_link_libraries(dicewick_core PUBLIC PkgConfig::CURL OpenSSL::Crypto)
target_compile_definitions(dicewick_core PRIVATE DICEWICK_TEST_SEAMS=$<BOOL:${DICEWICK_TEST_BUILD}>)
