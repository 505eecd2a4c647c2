# Test builds only: dicewick-next, this program with the next patch version
# compiled in, for the end-to-end update tests.
if(DICEWICK_TEST_BUILD)
  math(EXPR DICEWICK_NEXT_PATCH "${PROJECT_VERSION_PATCH} + 1")
  add_executable(dicewick-next ${PROJECT_SOURCE_DIR}/src/main.cpp ${PROJECT_SOURCE_DIR}/src/manifest/version.cpp)
  target_compile_definitions(dicewick-next PRIVATE
    DICEWICK_VERSION_TEXT="${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${DICEWICK_NEXT_PATCH}")
  target_link_libraries(dicewick-next PRIVATE dicewick_gtk)
endif()
