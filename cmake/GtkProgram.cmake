# The program itself: the entry point and the GTK 3 + WebKitGTK backend.
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1 gio-unix-2.0)

file(GLOB_RECURSE DICEWICK_GTK_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/gtk/*.cpp)
# The X11 hot-key backend replaces the null one once it is present.
if(EXISTS ${PROJECT_SOURCE_DIR}/src/platform/gtk/hotkeys_x11.cpp)
  list(FILTER DICEWICK_GTK_SOURCES EXCLUDE REGEX "/hotkeys_none\\.cpp$")
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
endif()
add_library(dicewick_gtk STATIC ${DICEWICK_GTK_SOURCES})
target_link_libraries(dicewick_gtk PUBLIC dicewick_core PkgConfig::GTK Threads::Threads)
if(TARGET PkgConfig::X11)
  target_link_libraries(dicewick_gtk PUBLIC PkgConfig::X11)
endif()
target_compile_definitions(dicewick_gtk PRIVATE DICEWICK_AUTOMATION_BUILD=$<BOOL:${DICEWICK_TEST_BUILD}>)

add_executable(dicewick ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(dicewick PRIVATE dicewick_gtk)
# The tray icon uses GtkStatusIcon, deprecated in GTK 3 but the only XEmbed
# icon that reports clicks and its own rectangle.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/platform/gtk/gtk_tray.cpp PROPERTIES
  COMPILE_OPTIONS -Wno-deprecated-declarations)

include(GNUInstallDirs)
install(TARGETS dicewick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/dicewick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/${size}x${size}/apps/dicewick.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
