# The program itself: the entry point on the GTK 3 + WebKitGTK backend.
add_executable(dicewick ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(dicewick PRIVATE dicewick_app dicewick_platform_gtk)

include(GNUInstallDirs)
install(TARGETS dicewick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/dicewick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/${size}x${size}/apps/dicewick.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
