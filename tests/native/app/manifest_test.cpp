/*
 * Checks the constants and embedded files the program starts with: the content security policy,
 * the window and identity in the context, the tray icon and the page's assets. The values come
 * from make_context() and the manifest functions, and assets are looked up through find_asset, so
 * the tests cover the lookup as well as the data. The last test ties the stylesheets to a colour
 * that the platform layer also uses.
 */
#include "app/manifest.hpp"

#include <gtest/gtest.h>

#include "app/embedded.hpp"

namespace dicewick::app::manifest {
namespace {

// The context is a temporary, so the returned span relies on the page files having storage outside
// it.
std::span<const platform::PageFile> page_files() { return make_context().page_files; }

TEST(Manifest, SecurityPolicyListsItsDirectivesInOrder) {
  // Adjacent literals join into one string, so order, spacing and separators must match exactly.
  // Inline content is allowed for styles but not for scripts.
  EXPECT_EQ(content_security_policy(),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
            "connect-src dicewick-ipc://localhost; worker-src 'none'; object-src 'none'; base-uri 'none'; "
            "form-action 'none'; frame-ancestors 'none'");
}

TEST(Manifest, ContextCarriesIdentityWindowAndPolicy) {
  platform::Context context = make_context();
  EXPECT_EQ(context.identity.product_name, "Dicewick");
  EXPECT_EQ(context.identity.version, "1.0.1");
  EXPECT_EQ(context.identity.identifier, "app.dicewick.desktop");
  EXPECT_EQ(context.window.label, "popover");
  EXPECT_EQ(context.window.page, "index.html");
  EXPECT_EQ(context.window.title, "Dicewick");
  // The same 414 x 480 that diagnostics reports as the requested size before any placement.
  EXPECT_EQ(context.window.width, 414u);
  EXPECT_EQ(context.window.height, 480u);
  EXPECT_FALSE(context.window.visible);
  EXPECT_FALSE(context.window.decorations);
  EXPECT_FALSE(context.window.resizable);
  EXPECT_TRUE(context.window.always_on_top);
  EXPECT_TRUE(context.window.skip_taskbar);
  EXPECT_FALSE(context.window.file_drop);
  EXPECT_EQ(context.content_security_policy, content_security_policy());
  EXPECT_EQ(context.link_schemes, std::vector<std::string>{"dicewick"});
  ASSERT_EQ(context.opener_roots.size(), 2u);
  for (const auto& root : context.opener_roots) {
    EXPECT_TRUE(root.starts_with("https://")) << root;
    // With the closing slash the host name is complete, so a root cannot be a mere prefix of a
    // longer host.
    EXPECT_TRUE(root.ends_with("/")) << root;
  }
}

TEST(Manifest, TrayIconIsA64PixelPng) {
  auto png = tray_icon_png();
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
  // Reads a big-endian number, as PNG stores them. Each char goes through uint8_t first, because a
  // signed char above 0x7F would otherwise spread its sign into the higher bytes. The width sits
  // at 16: 8 signature bytes, then the 4-byte length and 4-byte type of IHDR.
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
  };
  EXPECT_EQ(be32(16), 64u);             // IHDR width
  EXPECT_EQ(be32(20), 64u);             // IHDR height
  EXPECT_EQ(std::uint8_t(png[25]), 6);  // RGBA
}

TEST(Manifest, TheProgramsOwnPageIsEmbedded) {
  // The empty path stands for the entry page and resolves to /index.html.
  auto index = find_asset(page_files(), "");
  ASSERT_TRUE(index.ok());
  EXPECT_EQ(index.value().path, "/index.html");
  EXPECT_NE(index.value().bytes.find("<title>Dicewick</title>"), std::string::npos);
  // The entry page has no inline script: every script it names is an asset.
  EXPECT_EQ(index.value().bytes.find("<script>"), std::string::npos);
  for (std::size_t i = 0; i < embedded::kAssetCount; ++i) {
    auto asset = find_asset(page_files(), embedded::kAssets[i].path);
    ASSERT_TRUE(asset.ok()) << embedded::kAssets[i].path;
    EXPECT_EQ(asset.value().path, embedded::kAssets[i].path);
    // What the lookup returns must have the length of the original file, in whatever form the
    // asset is embedded.
    EXPECT_EQ(asset.value().bytes.size(), embedded::kAssets[i].original_size);
  }
}

TEST(Manifest, ThePagesBackgroundIsTheWindowsBackground) {
  // The window and the web view are painted in kPageBackground before the
  // page draws; the page's own background must be the same colour.
  std::string wanted = "--panel:" + std::string(platform::kPageBackground);
  bool found = false;
  for (std::size_t i = 0; i < embedded::kAssetCount; ++i) {
    std::string_view path = embedded::kAssets[i].path;
    if (!path.ends_with(".css")) continue;
    auto asset = find_asset(page_files(), path);
    ASSERT_TRUE(asset.ok()) << path;
    std::string css;
    // Spaces are dropped so that the declaration matches with or without one after the colon.
    // Other white space and letter case still count.
    for (char c : asset.value().bytes) {
      if (c != ' ') css += c;
    }
    // One matching stylesheet is enough; the others need not set the colour.
    found = found || css.find(wanted) != std::string::npos;
  }
  EXPECT_TRUE(found) << "no stylesheet sets " << wanted;
}

}  // namespace
}  // namespace dicewick::app::manifest
