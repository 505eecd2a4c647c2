#pragma once
// The program's fixed description: identity, the one window, the page's
// security policy, the framework operations the page may call and the sites
// it may open. Constants only; the framework reads them once at start-up.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dicewick::manifest {

inline constexpr std::string_view kProductName = "Dicewick";
// Compiled in its own file (version.cpp), so a build can carry another.
extern const std::string_view kVersion;
inline constexpr std::string_view kIdentifier = "app.dicewick.desktop";
inline constexpr std::string_view kPackageName = "dicewick";
inline constexpr std::string_view kPackageDescription = "Dicewick desktop dice roller";
// The desktop link scheme; the installed .desktop file declares it.
inline constexpr std::string_view kLinkScheme = "dicewick";

// The page is served under its own scheme; the command channel under another.
inline constexpr std::string_view kPageScheme = "dicewick-app";
inline constexpr std::string_view kChannelScheme = "dicewick-ipc";
inline constexpr std::string_view kPageOrigin = "dicewick-app://localhost";
inline constexpr std::string_view kChannelOrigin = "dicewick-ipc://localhost";

struct Identity {
  std::string product_name{kProductName};
  std::string version{kVersion};
  std::string identifier{kIdentifier};
  std::string package_name{kPackageName};
  std::string package_description{kPackageDescription};
};

struct WindowRecord {
  std::string label = "popover";
  std::string page = "index.html";
  std::string title{kProductName};
  std::uint32_t width = 414;  // logical pixels, inner size
  std::uint32_t height = 480;
  bool visible = false;
  bool decorations = false;
  bool resizable = false;
  bool always_on_top = true;
  bool skip_taskbar = true;
  bool file_drop = false;
};

// The framework operations the page may call besides the program's commands.
enum class FrameworkOp { AppVersion, ClipboardWriteText, EventListen, EventUnlisten, OpenerOpenUrl };

struct Context {
  Identity identity;
  WindowRecord window;
  std::string content_security_policy;
  // https roots (each ending in "/") under which the page may open addresses.
  std::vector<std::string> opener_roots;
  std::vector<std::string> link_schemes;
};

// Assembles the context. Cheap; cannot fail.
Context make_context();

// The page's Content-Security-Policy header value.
std::string content_security_policy();

// The channel name of a permitted framework operation, or none.
std::optional<FrameworkOp> framework_op(std::string_view name);
std::string_view framework_op_name(FrameworkOp op);
// True for names in the framework's own namespace ("plugin:...").
bool is_framework_name(std::string_view name);

// The two sites the page may open, from the build settings, each normalised
// to end in "/".
std::vector<std::string> opener_roots();

// True when `address` starts exactly with one of `roots` and holds no blank
// or control character (so nothing after the root can change the host).
bool address_allowed(std::string_view address, const std::vector<std::string>& roots);

// The embedded 64 x 64 tray icon (PNG).
std::string_view tray_icon_png();

}  // namespace dicewick::manifest
