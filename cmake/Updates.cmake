# Updates: libcurl with OpenSSL for the update server, OpenSSL for the
# signature check. The test seams (endpoint, certificate authority, public
# key from the environment) exist in test builds only.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(OpenSSL 3 REQUIRED)
target_link_libraries(dicewick_core PUBLIC PkgConfig::CURL OpenSSL::Crypto)
target_compile_definitions(dicewick_core PRIVATE DICEWICK_TEST_SEAMS=$<BOOL:${DICEWICK_TEST_BUILD}>)

# The program's version lives in one file of its own. A program that
# compiles that file itself carries its own version: test builds make
# dicewick-next, the same program one patch version higher, which the
# end-to-end tests offer as the update.
add_library(dicewick_version STATIC ${PROJECT_SOURCE_DIR}/src/manifest/version.cpp)
target_include_directories(dicewick_version PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(dicewick_version PRIVATE DICEWICK_VERSION_TEXT="${PROJECT_VERSION}")
target_link_libraries(dicewick_core PUBLIC dicewick_version)
