#pragma once
// The files compiled into the program by the build (cmake/embed_assets.cpp writes them):
// the web page's assets, brotli-compressed, and the tray icon as it is.
#include <cstddef>

namespace dicewick::manifest::embedded {

struct File {
  const char* path;  // "/index.html", "/assets/index-1a2b3c4d.js"
  const unsigned char* data;
  std::size_t size;           // stored (compressed) bytes
  std::size_t original_size;  // served bytes
};

extern const File kAssets[];
extern const std::size_t kAssetCount;

extern const unsigned char kTrayIcon[];
extern const std::size_t kTrayIconSize;

}  // namespace dicewick::manifest::embedded
