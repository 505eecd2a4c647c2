/*
 * Looks up request paths in a small table of Brotli-compressed pages and checks which entry is
 * served, its unpacked text and its content type. Paths that match nothing lead to the entry page,
 * while damaged data or a missing entry page gives an error.
 */
#include "platform/page_assets.hpp"

#include <gtest/gtest.h>

namespace dicewick::platform {
namespace {

// Brotli streams of the texts "about", "let a = 1", "guide" and "home".
const unsigned char kAbout[] = {11, 2, 128, 97, 98, 111, 117, 116, 3};
const unsigned char kScript[] = {11, 4, 128, 108, 101, 116, 32, 97, 32, 61, 32, 49, 3};
const unsigned char kGuide[] = {11, 2, 128, 103, 117, 105, 100, 101, 3};
const unsigned char kHome[] = {139, 1, 128, 104, 111, 109, 101, 3};
const unsigned char kBroken[] = {1, 2, 3};

// Each row holds a path, the compressed bytes, their size and the length of the unpacked text,
// such as 9 for "let a = 1". The rows are not sorted by path, so a lookup that relied on sorting
// could miss some.
const PageFile kTable[] = {
    {"/about.html", kAbout, sizeof kAbout, 5},       {"/assets/app.js", kScript, sizeof kScript, 9},
    {"/guide/index.html", kGuide, sizeof kGuide, 5}, {"/index.html", kHome, sizeof kHome, 4},
    {"/broken.css", kBroken, sizeof kBroken, 10},
};

TEST(AssetLookup, PathsResolveToTheirAssetOrTheEntryPage) {
  struct Case {
    const char* path;
    const char* served;
    const char* bytes;
    const char* type;
  };
  // A missing leading slash is tolerated. "/about" finds "/about.html" and "/guide" finds
  // "/guide/index.html". A missing script also gets the entry page, with type text/html rather
  // than an error, and case matters, so "/ASSETS/app.js" is not found.
  const Case cases[] = {
      {"", "/index.html", "home", "text/html"},
      {"/", "/index.html", "home", "text/html"},
      {"index.html", "/index.html", "home", "text/html"},
      {"/assets/app.js", "/assets/app.js", "let a = 1", "text/javascript"},
      {"assets/app.js", "/assets/app.js", "let a = 1", "text/javascript"},
      {"/about", "/about.html", "about", "text/html"},
      {"/guide", "/guide/index.html", "guide", "text/html"},
      {"/guide/", "/guide/index.html", "guide", "text/html"},
      {"/nowhere", "/index.html", "home", "text/html"},
      {"/assets/missing.js", "/index.html", "home", "text/html"},
      {"/ASSETS/app.js", "/index.html", "home", "text/html"},
  };
  for (const auto& c : cases) {
    auto asset = find_asset(kTable, c.path);
    ASSERT_TRUE(asset.ok()) << c.path;
    EXPECT_EQ(asset.value().path, c.served) << c.path;
    EXPECT_EQ(asset.value().bytes, c.bytes) << c.path;
    EXPECT_EQ(asset.value().content_type, c.type) << c.path;
  }
}

TEST(AssetLookup, DamagedAssetOrMissingEntryPageIsAnError) {
  // The path exists but its data cannot be unpacked. This must give an error naming the path, not
  // the entry page.
  auto broken = find_asset(kTable, "/broken.css");
  ASSERT_FALSE(broken.ok());
  EXPECT_NE(broken.error().message.find("/broken.css"), std::string::npos);

  const PageFile no_index[] = {{"/about.html", kAbout, sizeof kAbout, 5}};
  // With no "/index.html" in the table the fallback has nothing to serve, but a path that resolves
  // by itself still works.
  EXPECT_FALSE(find_asset(no_index, "/missing").ok());
  EXPECT_TRUE(find_asset(no_index, "/about").ok());
}

TEST(AssetLookup, ContentTypeFollowsTheExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  // Only a lower-case extension after a name in the last path segment counts. Thus "/.js",
  // "/dir.js/file" and "/x.JS" all get the general binary type.
  const Case cases[] = {
      {"/index.html", "text/html"},
      {"/a/b.js", "text/javascript"},
      {"/x.css", "text/css"},
      {"/t.png", "image/png"},
      {"/s.svg", "image/svg+xml"},
      {"/f.woff2", "font/woff2"},
      {"/c.mp3", "audio/mpeg"},
      {"/d.json", "application/json"},
      {"/noext", "application/octet-stream"},
      {"/.js", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
      {"/x.JS", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace dicewick::platform
