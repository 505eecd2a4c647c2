#pragma once
// The page's files as the program carries them (brotli-compressed), looked
// up by the path the web view asks for and served decompressed with the
// content type of their extension.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace dicewick::platform {

struct PageFile {
  const char* path;  // "/index.html", "/assets/index-1a2b3c4d.js"
  const unsigned char* data;
  std::size_t size;           // stored (compressed) bytes
  std::size_t original_size;  // served bytes
};

struct Asset {
  std::string path;          // the asset actually served
  std::string content_type;  // from the extension
  std::string bytes;         // decompressed
};

// The content type for a file name's extension (application/octet-stream
// when it is not known).
std::string_view content_type_for(std::string_view path);

// The path's asset: the path itself, else with ".html", else with
// "/index.html" appended, else index.html. "" and "/" mean index.html. Fails
// only when the table has no index.html or the stored bytes do not decode.
Result<Asset> find_asset(std::span<const PageFile> table, std::string_view path);

}  // namespace dicewick::platform
