# The program itself: the entry point on the GTK 3 + WebKitGTK backend.
add_executable(dicewick ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(dicewick PRIVATE dicewick_app dicewick_platform_gtk dicewick_updates_install dicewick_platform_posix)

# Test builds only: dicewick-next, this program with the next patch version
# compiled in, which the end-to-end update tests offer as the update.
if(DICEWICK_TEST_BUILD)
  math(EXPR DICEWICK_NEXT_PATCH "${PROJECT_VERSION_PATCH} + 1")
  add_executable(dicewick-next ${PROJECT_SOURCE_DIR}/src/main.cpp ${PROJECT_SOURCE_DIR}/src/app/version.cpp)
  target_compile_definitions(dicewick-next PRIVATE
    DICEWICK_VERSION_TEXT="${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${DICEWICK_NEXT_PATCH}")
  target_link_libraries(dicewick-next PRIVATE dicewick_app dicewick_platform_gtk dicewick_updates_install dicewick_platform_posix)
endif()

include(GNUInstallDirs)
install(TARGETS dicewick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/dicewick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/${size}x${size}/apps/dicewick.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
