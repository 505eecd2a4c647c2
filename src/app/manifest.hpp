#pragma once
// The program's fixed description: identity, the one window, the page's
// security policy and files, and the sites it may open. Constants only; the
// framework reads the context once at start-up.
#include <string>
#include <string_view>
#include <vector>

#include "platform/context.hpp"

namespace dicewick::app::manifest {

inline constexpr std::string_view kProductName = "Dicewick";
// Compiled in a file of its own (version.cpp), so a build can carry another.
extern const std::string_view kVersion;
inline constexpr std::string_view kIdentifier = "app.dicewick.desktop";
inline constexpr std::string_view kPackageName = "dicewick";
inline constexpr std::string_view kPackageDescription = "Dicewick desktop dice roller";
// The desktop link scheme; the installed .desktop file declares it.
inline constexpr std::string_view kLinkScheme = "dicewick";

// Dicewick, this version, app.dicewick.desktop.
platform::Identity identity();

// The popover: label "popover", page index.html, borderless, hidden at
// start, not resizable, always on top, not in the taskbar, no file drops,
// 414 x 480 logical pixels.
platform::WindowRecord window_record();

// Assembles the context. Cheap; cannot fail.
platform::Context make_context();

// The page's Content-Security-Policy header value.
std::string content_security_policy();

// The two sites the page may open, from the build settings, each normalised
// to end in "/".
std::vector<std::string> opener_roots();

// The embedded 64 x 64 tray icon (PNG).
std::string_view tray_icon_png();

}  // namespace dicewick::app::manifest
