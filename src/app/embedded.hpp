#pragma once
// The files compiled into the program by the build (cmake/embed_assets.cpp
// writes them): the web page's files, brotli-compressed, and the tray icon
// as it is.
#include <cstddef>

#include "platform/page_assets.hpp"

namespace dicewick::app::embedded {

extern const platform::PageFile kAssets[];
extern const std::size_t kAssetCount;

extern const unsigned char kTrayIcon[];
extern const std::size_t kTrayIconSize;

}  // namespace dicewick::app::embedded
