/*
 * Builds the fixed values start-up hands to the framework: make_context gathers the identity,
 * window, security policy, page files, openable sites and link scheme into one context. The tray
 * icon is fetched separately through tray_icon_png.
 */
#include "app/manifest.hpp"

#include <span>

#include "app/embedded.hpp"

#ifndef DICEWICK_SITE_URL
#define DICEWICK_SITE_URL "https://dicewick.app/"
#endif
#ifndef DICEWICK_KINDREL_URL
#define DICEWICK_KINDREL_URL "https://kindrel.app/"
#endif

namespace dicewick::app::manifest {

namespace {

std::string with_trailing_slash(std::string root) {
  if (root.empty() || root.back() != '/') root.push_back('/');
  return root;
}

}  // namespace

platform::Identity identity() {
  return {std::string(kProductName), std::string(kVersion), std::string(kIdentifier), std::string(kPackageName),
          std::string(kPackageDescription)};
}

platform::WindowRecord window_record() {
  platform::WindowRecord record;
  record.label = "popover";
  record.page = "index.html";
  record.title = std::string(kProductName);
  record.width = 414;
  record.height = 480;
  record.visible = false;
  record.decorations = false;
  record.resizable = false;
  record.always_on_top = true;
  record.skip_taskbar = true;
  record.file_drop = false;
  return record;
}

std::string content_security_policy() {
  std::string policy;
  auto add = [&policy](std::string_view directive, std::string_view sources) {
    // The separator goes between directives only: "default-src 'self'; script-src 'self'; ...".
    if (!policy.empty()) policy += "; ";
    policy += directive;
    policy += ' ';
    policy += sources;
  };
  add("default-src", "'self'");
  add("script-src", "'self'");
  add("style-src", "'self' 'unsafe-inline'");
  add("img-src", "'self' data:");
  add("connect-src", platform::kChannelOrigin);
  // The last three do not fall back to default-src, so leaving them out would leave them
  // unrestricted.
  for (std::string_view directive : {"worker-src", "object-src", "base-uri", "form-action", "frame-ancestors"}) {
    add(directive, "'none'");
  }
  return policy;
}

std::vector<std::string> opener_roots() {
  return {with_trailing_slash(DICEWICK_SITE_URL), with_trailing_slash(DICEWICK_KINDREL_URL)};
}

platform::Context make_context() {
  platform::Context context;
  context.identity = identity();
  context.window = window_record();
  context.content_security_policy = content_security_policy();
  // The span only views the embedded array, whose static storage outlives the context.
  context.page_files = std::span(embedded::kAssets, embedded::kAssetCount);
  context.opener_roots = opener_roots();
  context.link_schemes = {std::string(kLinkScheme)};
  return context;
}

std::string_view tray_icon_png() {
  // The explicit size matters: PNG data contains zero bytes, which would end a C string early.
  return {reinterpret_cast<const char*>(embedded::kTrayIcon), embedded::kTrayIconSize};
}

}  // namespace dicewick::app::manifest
