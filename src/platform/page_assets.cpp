/*
 * Turns a requested path into an embedded file and its decompressed bytes. find_asset tries a few
 * spellings of the path against the table, falls back to the index page, then decompresses the
 * file it found and labels it by extension. Nothing is cached, so each call decompresses again.
 */
#include "platform/page_assets.hpp"

#include <brotli/decode.h>

#include <array>

namespace dicewick::platform {

namespace {

struct TypeByExtension {
  std::string_view extension;
  std::string_view type;
};

// No extension here is the ending of another, so the order of entries does not matter. Matching is
// case-sensitive: "A.PNG" gets the fallback type.
constexpr std::array<TypeByExtension, 19> kTypes{{
    {".html", "text/html"},        {".js", "text/javascript"},   {".mjs", "text/javascript"}, {".css", "text/css"},
    {".json", "application/json"}, {".map", "application/json"}, {".png", "image/png"},       {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},       {".svg", "image/svg+xml"},    {".webp", "image/webp"},     {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},      {".woff", "font/woff"},       {".ttf", "font/ttf"},        {".mp3", "audio/mpeg"},
    {".ogg", "audio/ogg"},         {".wav", "audio/wav"},        {".txt", "text/plain"},
}};

const PageFile* find_exact(std::span<const PageFile> table, std::string_view path) {
  for (const auto& file : table) {
    if (path == file.path) return &file;
  }
  return nullptr;
}

// original_size fixes the buffer before decoding, so it must be exact: longer output does not fit
// and shorter output fails the size check.
Result<std::string> decompress(const PageFile& file) {
  std::string out(file.original_size, '\0');
  std::size_t decoded_size = out.size();
  auto* target = reinterpret_cast<std::uint8_t*>(out.data());
  if (BrotliDecoderDecompress(file.size, file.data, &decoded_size, target) != BROTLI_DECODER_RESULT_SUCCESS ||
      decoded_size != file.original_size) {
    return make_error(std::string("the embedded asset ") + file.path + " does not decode");
  }
  return out;
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  auto slash = path.rfind('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const auto& entry : kTypes) {
    // The name must be longer than the extension, so a file called just ".html" has no known type.
    if (name.size() > entry.extension.size() && name.ends_with(entry.extension)) return entry.type;
  }
  return "application/octet-stream";
}

Result<Asset> find_asset(std::span<const PageFile> table, std::string_view path) {
  std::string key = "/";
  key += path.starts_with('/') ? path.substr(1) : path;
  const PageFile* file = nullptr;
  if (key != "/") {
    std::string base = key.ends_with('/') ? key.substr(0, key.size() - 1) : key;
    // For "/about/" the candidates are "/about/", "/about.html" and "/about/index.html".
    for (const std::string& candidate : {key, base + ".html", base + "/index.html"}) {
      if ((file = find_exact(table, candidate))) break;
    }
  }
  if (!file) file = find_exact(table, "/index.html");
  if (!file) return make_error("the page has no index.html");
  auto bytes = decompress(*file);
  if (!bytes) return bytes.error();
  // Path and type come from the file found: "/settings" answered by the index page is text/html.
  return Asset{file->path, std::string(content_type_for(file->path)), std::move(bytes).value()};
}

}  // namespace dicewick::platform
