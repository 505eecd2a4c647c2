#pragma once
// What the framework is built from: the application's identity, its one
// window, the page's security policy and files, the sites the page may open,
// and the framework operations the page may call. The program describes its
// own context (app/manifest.hpp); the framework only reads it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/page_assets.hpp"

namespace dicewick::platform {

// The page is served under its own scheme; the command channel under another.
inline constexpr std::string_view kPageScheme = "dicewick-app";
inline constexpr std::string_view kChannelScheme = "dicewick-ipc";
inline constexpr std::string_view kPageOrigin = "dicewick-app://localhost";
inline constexpr std::string_view kChannelOrigin = "dicewick-ipc://localhost";
// The page's own background (its --panel colour, #rrggbb): the window and the
// web view show it wherever the page has not painted yet, so a popover that
// grows never flashes white.
inline constexpr std::string_view kPageBackground = "#241e19";

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  std::string package_description;
};

struct WindowRecord {
  std::string label;
  std::string page;
  std::string title;
  std::uint32_t width = 0;  // logical pixels, inner size
  std::uint32_t height = 0;
  bool visible = false;
  bool decorations = false;
  bool resizable = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool file_drop = false;
};

// The framework operations the page may call besides the program's commands.
enum class FrameworkOp { AppVersion, ClipboardWriteText, EventListen, EventUnlisten, OpenerOpenUrl };

struct Context {
  Identity identity;
  WindowRecord window;
  std::string content_security_policy;
  // The page's files, served under kPageScheme.
  std::span<const PageFile> page_files;
  // https roots (each ending in "/") under which the page may open addresses.
  std::vector<std::string> opener_roots;
  std::vector<std::string> link_schemes;
};

// The channel name of a permitted framework operation, or none.
std::optional<FrameworkOp> framework_op(std::string_view name);
std::string_view framework_op_name(FrameworkOp op);
// True for names in the framework's own namespace ("plugin:...").
bool is_framework_name(std::string_view name);

// True when `address` starts exactly with one of `roots` and holds no blank
// or control character (so nothing after the root can change the host).
bool address_allowed(std::string_view address, const std::vector<std::string>& roots);

}  // namespace dicewick::platform
