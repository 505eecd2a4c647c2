/*
 * Checks two allow rules: which framework command names are known, and which addresses may be
 * opened. Names map to an operation and back to the same text, and addresses are tested against a
 * list of roots. Both tables set near misses beside the accepted forms.
 */
#include "platform/context.hpp"

#include <gtest/gtest.h>

namespace dicewick::platform {
namespace {

// A framework name that is not on the list yields no operation yet still counts as a framework
// name, so framework_op and is_framework_name answer different questions. Matching is exact: a
// capital letter or a trailing blank is enough to miss.
TEST(Context, ExactlyFiveFrameworkOperationsAreKnown) {
  struct Case {
    const char* name;
    std::optional<FrameworkOp> op;
  };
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
    if (c.op) {
      EXPECT_EQ(framework_op_name(*c.op), c.name);
    }
  }
  EXPECT_TRUE(is_framework_name("plugin:clipboard|read_text"));
  EXPECT_FALSE(is_framework_name("app_info"));
}

// An address must begin with a whole root, closing slash included, so neither the bare host nor a
// longer host name matches. The scheme is compared by case, and a blank or line break after the
// root also rules an address out.
TEST(Context, OpenerAllowsOnlyAddressesUnderTheTwoRoots) {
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

}  // namespace
}  // namespace dicewick::platform
