/*
 * Supplies the computed parts of the program's description: the page's security policy, the names
 * of the framework operations and the test for addresses the page may open. make_context gathers
 * the policy, the opener roots and the link scheme, while identity and window keep their header
 * defaults. Nothing here changes after start, so results depend only on build settings and
 * arguments.
 */
#include "manifest/manifest.hpp"

#include <array>

#include "manifest/embedded.hpp"

#ifndef DICEWICK_SITE_URL
#define DICEWICK_SITE_URL "https://dicewick.app/"
#endif
#ifndef DICEWICK_KINDREL_URL
#define DICEWICK_KINDREL_URL "https://kindrel.app/"
#endif

namespace dicewick::manifest {

namespace {

struct OpName {
  FrameworkOp op;
  std::string_view name;
};

// Searched in both directions, so an operation without a row here cannot be found by name and has
// an empty name.
constexpr std::array<OpName, 5> kOps{{
    {FrameworkOp::AppVersion, "plugin:app|version"},
    {FrameworkOp::ClipboardWriteText, "plugin:clipboard|write_text"},
    {FrameworkOp::EventListen, "plugin:event|listen"},
    {FrameworkOp::EventUnlisten, "plugin:event|unlisten"},
    {FrameworkOp::OpenerOpenUrl, "plugin:opener|open_url"},
}};

std::string with_trailing_slash(std::string root) {
  if (root.empty() || root.back() != '/') root.push_back('/');
  return root;
}

}  // namespace

std::string content_security_policy() {
  std::string policy;
  auto add = [&policy](std::string_view directive, std::string_view sources) {
    if (!policy.empty()) policy += "; ";
    policy += directive;
    policy += ' ';
    policy += sources;
  };
  add("default-src", "'self'");
  add("script-src", "'self'");
  add("style-src", "'self' 'unsafe-inline'");
  add("img-src", "'self' data:");
  // A connect-src of its own replaces default-src for connections, so the page may connect to the
  // channel but not to its own origin.
  add("connect-src", kChannelOrigin);
  for (std::string_view directive : {"worker-src", "object-src", "base-uri", "form-action", "frame-ancestors"}) {
    add(directive, "'none'");
  }
  return policy;
}

std::optional<FrameworkOp> framework_op(std::string_view name) {
  for (const auto& entry : kOps) {
    if (entry.name == name) return entry.op;
  }
  return std::nullopt;
}

std::string_view framework_op_name(FrameworkOp op) {
  for (const auto& entry : kOps) {
    if (entry.op == op) return entry.name;
  }
  return {};
}

bool is_framework_name(std::string_view name) { return name.starts_with("plugin:"); }

std::vector<std::string> opener_roots() {
  return {with_trailing_slash(DICEWICK_SITE_URL), with_trailing_slash(DICEWICK_KINDREL_URL)};
}

// The root's closing slash ends the host name; without it, a longer host that merely begins alike
// would match. The comparison is case-sensitive, and an empty list of roots allows nothing.
bool address_allowed(std::string_view address, const std::vector<std::string>& roots) {
  for (unsigned char c : address) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  for (const auto& root : roots) {
    if (root.starts_with("https://") && root.ends_with('/') && address.starts_with(root)) return true;
  }
  return false;
}

Context make_context() {
  Context context;
  context.content_security_policy = content_security_policy();
  context.opener_roots = opener_roots();
  context.link_schemes = {std::string(kLinkScheme)};
  return context;
}

// A view of the embedded bytes, valid for the whole run; nothing is copied.
std::string_view tray_icon_png() {
  return {reinterpret_cast<const char*>(embedded::kTrayIcon), embedded::kTrayIconSize};
}

}  // namespace dicewick::manifest
