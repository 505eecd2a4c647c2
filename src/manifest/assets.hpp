#pragma once
// Looks up the embedded web assets by the path the web view asks for and
// serves them decompressed with the content type of their extension.
#include <span>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "manifest/embedded.hpp"

namespace dicewick::manifest {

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
Result<Asset> find_asset(std::span<const embedded::File> table, std::string_view path);

// The same over the program's own embedded table.
Result<Asset> find_asset(std::string_view path);

}  // namespace dicewick::manifest
