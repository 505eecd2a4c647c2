# Builds the web page with Vite and compiles its files, brotli-compressed,
# into dicewick_app together with the tray icon. Expects `npm ci` to have
# been run in ui/ (the setup script does it); CMake never installs packages.

set(DICEWICK_UI_DIR ${PROJECT_SOURCE_DIR}/ui)
set(DICEWICK_VITE ${DICEWICK_UI_DIR}/node_modules/vite/bin/vite.js)
if(NOT EXISTS ${DICEWICK_VITE})
  message(FATAL_ERROR "The page's packages are missing: run `npm ci` in ${DICEWICK_UI_DIR} first.")
endif()
find_program(DICEWICK_NODE node REQUIRED)

pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
add_executable(dicewick_embed_assets ${PROJECT_SOURCE_DIR}/cmake/embed_assets.cpp)
target_link_libraries(dicewick_embed_assets PRIVATE PkgConfig::BROTLIENC)

# The page's own sources: everything under ui/src/, its build step in ui/build/,
# the entry page and the build configuration.
file(GLOB_RECURSE DICEWICK_UI_SOURCES CONFIGURE_DEPENDS ${DICEWICK_UI_DIR}/src/* ${DICEWICK_UI_DIR}/build/*)
list(APPEND DICEWICK_UI_SOURCES ${DICEWICK_UI_DIR}/index.html ${DICEWICK_UI_DIR}/vite.config.js
     ${DICEWICK_UI_DIR}/package.json ${DICEWICK_UI_DIR}/package-lock.json)
list(FILTER DICEWICK_UI_SOURCES EXCLUDE REGEX "\\.test\\.js$")

set(DICEWICK_UI_DIST ${CMAKE_CURRENT_BINARY_DIR}/ui-dist)
set(DICEWICK_UI_STAMP ${CMAKE_CURRENT_BINARY_DIR}/ui-dist.stamp)
# The page's notices module takes in the native half's notices (cmake/Notices.cmake).
set(DICEWICK_NATIVE_NOTICES ${CMAKE_CURRENT_BINARY_DIR}/native-notices.json)
set(DICEWICK_BUNDLE_MODULES ${CMAKE_CURRENT_BINARY_DIR}/ui-dist.modules.json)
add_custom_command(
  OUTPUT ${DICEWICK_UI_STAMP}
  COMMAND ${CMAKE_COMMAND} -E env DICEWICK_NATIVE_NOTICES=${DICEWICK_NATIVE_NOTICES}
          DICEWICK_BUNDLE_MODULES=${DICEWICK_BUNDLE_MODULES}
          ${DICEWICK_NODE} ${DICEWICK_VITE} build --logLevel warn --outDir ${DICEWICK_UI_DIST} --emptyOutDir
  COMMAND ${CMAKE_COMMAND} -E touch ${DICEWICK_UI_STAMP}
  WORKING_DIRECTORY ${DICEWICK_UI_DIR}
  DEPENDS ${DICEWICK_UI_SOURCES} ${DICEWICK_NATIVE_NOTICES}
  COMMENT "Building the web page"
  VERBATIM)

set(DICEWICK_TRAY_ICON ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor/64x64/apps/dicewick.png)
set(DICEWICK_EMBEDDED_CPP ${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_assets.cpp)
add_custom_command(
  OUTPUT ${DICEWICK_EMBEDDED_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND dicewick_embed_assets ${DICEWICK_EMBEDDED_CPP} ${DICEWICK_UI_DIST} ${DICEWICK_TRAY_ICON}
  DEPENDS dicewick_embed_assets ${DICEWICK_UI_STAMP} ${DICEWICK_TRAY_ICON}
  COMMENT "Embedding the web page"
  VERBATIM)

# The rule lives in this directory; dicewick_app (src/app) compiles its output.
add_custom_target(dicewick_embedded_page DEPENDS ${DICEWICK_EMBEDDED_CPP})
target_sources(dicewick_app PRIVATE ${DICEWICK_EMBEDDED_CPP})
add_dependencies(dicewick_app dicewick_embedded_page)
