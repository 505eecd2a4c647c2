/*
 * Compares the app's built-in configuration with values written out by hand: the content policy,
 * the identity and window settings, the framework operation names, the addresses that may be
 * opened and the tray icon. The functions are called directly and need no set-up. A deliberate
 * change to one of these literal values has to be made here as well.
 */
#include "manifest/manifest.hpp"

#include <gtest/gtest.h>

namespace dicewick::manifest {
namespace {

TEST(Manifest, SecurityPolicyListsItsDirectivesInOrder) {
  // The comparison is on the whole text, so reordering directives fails even where a browser would
  // treat the policy the same.
  EXPECT_EQ(content_security_policy(),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
            "connect-src dicewick-ipc://localhost; worker-src 'none'; object-src 'none'; base-uri 'none'; "
            "form-action 'none'; frame-ancestors 'none'");
}

TEST(Manifest, ContextCarriesIdentityWindowAndPolicy) {
  Context context = make_context();
  EXPECT_EQ(context.identity.product_name, "Dicewick");
  EXPECT_EQ(context.identity.version, "1.0.1");
  EXPECT_EQ(context.identity.identifier, "app.dicewick.desktop");
  EXPECT_EQ(context.window.label, "popover");
  EXPECT_EQ(context.window.page, "index.html");
  EXPECT_EQ(context.window.title, "Dicewick");
  EXPECT_EQ(context.window.width, 414u);
  EXPECT_EQ(context.window.height, 480u);
  EXPECT_FALSE(context.window.visible);
  EXPECT_FALSE(context.window.decorations);
  EXPECT_FALSE(context.window.resizable);
  EXPECT_TRUE(context.window.always_on_top);
  EXPECT_TRUE(context.window.skip_taskbar);
  EXPECT_FALSE(context.window.file_drop);
  // Only checks that the context uses the same policy; the text itself is pinned by the test
  // before.
  EXPECT_EQ(context.content_security_policy, content_security_policy());
  EXPECT_EQ(context.link_schemes, std::vector<std::string>{"dicewick"});
  ASSERT_EQ(context.opener_roots.size(), 2u);
  for (const auto& root : context.opener_roots) {
    EXPECT_TRUE(root.starts_with("https://")) << root;
    EXPECT_TRUE(root.ends_with("/")) << root;
  }
}

TEST(Manifest, ExactlyFiveFrameworkOperationsAreKnown) {
  struct Case {
    const char* name;
    std::optional<FrameworkOp> op;
  };
  // Names match exactly: a capital letter or a trailing space is enough to make one unknown.
  const Case cases[] = {
      {"plugin:app|version", FrameworkOp::AppVersion},
      {"plugin:clipboard|write_text", FrameworkOp::ClipboardWriteText},
      {"plugin:event|listen", FrameworkOp::EventListen},
      {"plugin:event|unlisten", FrameworkOp::EventUnlisten},
      {"plugin:opener|open_url", FrameworkOp::OpenerOpenUrl},
      {"plugin:clipboard|read_text", std::nullopt},
      {"plugin:event|emit", std::nullopt},
      {"plugin:app|Version", std::nullopt},
      {"plugin:app|version ", std::nullopt},
      {"app_info", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(framework_op(c.name), c.op) << c.name;
    // For known operations the mapping must also work backwards, giving the very name that was
    // looked up.
    if (c.op) {
      EXPECT_EQ(framework_op_name(*c.op), c.name);
    }
  }
  // This test is wider than framework_op: the name has the framework's form although no operation
  // stands behind it. A name like app_info has neither.
  EXPECT_TRUE(is_framework_name("plugin:clipboard|read_text"));
  EXPECT_FALSE(is_framework_name("app_info"));
}

TEST(Manifest, OpenerAllowsOnlyAddressesUnderTheTwoRoots) {
  const std::vector<std::string> roots = {"https://dicewick.app/", "https://kindrel.app/"};
  struct Case {
    const char* address;
    bool allowed;
  };
  const Case cases[] = {
      {"https://dicewick.app/", true},
      {"https://dicewick.app/guide/links?x=1#top", true},
      {"https://kindrel.app/about", true},
      {"https://dicewick.app", false},
      {"https://dicewick.app.evil/", false},
      {"https://dicewick.appx/", false},
      {"https://dicewick.app@evil.example/", false},
      {"http://dicewick.app/", false},
      {"HTTPS://dicewick.app/", false},
      {"https://evil.example/https://dicewick.app/", false},
      {"https://dicewick.app/ space", false},
      {"https://dicewick.app/\nnext", false},
      {" https://dicewick.app/", false},
      {"file:///etc/passwd", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(address_allowed(c.address, roots), c.allowed) << c.address;
  // A root that lacks its closing slash or https does not widen the rule.
  EXPECT_FALSE(address_allowed("https://dicewick.app.evil/", {"https://dicewick.app"}));
  EXPECT_FALSE(address_allowed("http://dicewick.app/", {"http://dicewick.app/"}));
}

TEST(Manifest, TrayIconIsA64PixelPng) {
  auto png = tray_icon_png();
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
  // PNG stores numbers with the high byte first, so 00 00 00 40 reads as 64. Each char goes
  // through uint8_t because a signed char of 0x80 or more would otherwise spread its sign over the
  // upper bits.
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
  };
  // The 8-byte signature, the 4-byte chunk length and the 4-byte chunk type put the width at
  // offset 16. The height follows at 20, the bit depth at 24 and the colour type at 25.
  EXPECT_EQ(be32(16), 64u);  // IHDR width
  EXPECT_EQ(be32(20), 64u);  // IHDR height
  EXPECT_EQ(std::uint8_t(png[25]), 6);  // RGBA
}

}  // namespace
}  // namespace dicewick::manifest
