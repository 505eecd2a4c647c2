/*
 * Answers questions about monitors, writes text to the clipboard and opens addresses through GDK,
 * GTK and GIO. Monitor queries read the display afresh on each call and convert through one
 * helper, so list, primary and at_point share the same physical coordinates. Failures come back as
 * error results, whereas a missing primary monitor or a point outside every monitor is an empty
 * optional.
 */
#include "platform/gtk/gtk_services.hpp"

#include <gtk/gtk.h>

#include "base/text/utf8.hpp"
#include "platform/context.hpp"

namespace dicewick::platform::gtk {

namespace {

// GDK gives monitors in application pixels; the core works in physical ones.
Monitor describe(GdkMonitor* monitor) {
  GdkRectangle area{}, work{};
  gdk_monitor_get_geometry(monitor, &area);
  gdk_monitor_get_workarea(monitor, &work);
  // Position and size are both multiplied: a 1920x1080 area at x = 1920 with scale 2 becomes
  // 3840x2160 at x = 3840.
  int scale = gdk_monitor_get_scale_factor(monitor);
  if (scale < 1) scale = 1;
  Monitor out;
  if (const char* model = gdk_monitor_get_model(monitor)) out.name = model;
  out.x = area.x * scale;
  out.y = area.y * scale;
  out.width = static_cast<std::uint32_t>(area.width * scale);
  out.height = static_cast<std::uint32_t>(area.height * scale);
  out.work_x = work.x * scale;
  out.work_y = work.y * scale;
  out.work_width = static_cast<std::uint32_t>(work.width * scale);
  out.work_height = static_cast<std::uint32_t>(work.height * scale);
  out.scale = scale;
  return out;
}

// The right and bottom edges are excluded: a monitor at x = 0 with width 1920 holds 1919 but not
// 1920, so monitors side by side never both claim a point. Widening to 64 bits keeps the sum from
// wrapping and the comparison signed, which matters for monitors at negative positions.
bool holds(const Monitor& monitor, std::int64_t x, std::int64_t y) {
  return x >= monitor.x && y >= monitor.y && x < monitor.x + static_cast<std::int64_t>(monitor.width) &&
         y < monitor.y + static_cast<std::int64_t>(monitor.height);
}

}  // namespace

Result<std::vector<Monitor>> GdkMonitors::list() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return make_error("no display");
  std::vector<Monitor> monitors;
  int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) monitors.push_back(describe(monitor));
  }
  return monitors;
}

Result<std::optional<Monitor>> GdkMonitors::primary() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return make_error("no display");
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) return std::optional<Monitor>();
  return std::optional<Monitor>(describe(monitor));
}

// GDK's own lookup answers the nearest monitor for a point outside all of
// them; the core wants none then, so the list is searched here.
Result<std::optional<Monitor>> GdkMonitors::at_point(std::int32_t x, std::int32_t y) {
  auto monitors = list();
  if (!monitors) return monitors.error();
  for (const auto& monitor : monitors.value()) {
    // Where monitors overlap, as when mirrored, the first in GDK's order wins.
    if (holds(monitor, x, y)) return std::optional<Monitor>(monitor);
  }
  return std::optional<Monitor>();
}

Status SystemClipboard::write_text(const std::string& text) {
  // GTK requires UTF-8 here, so other bytes are refused before the clipboard is touched.
  if (!text::is_valid_utf8(text)) return make_error("the text is not valid UTF-8");
  ::GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (!clipboard) return make_error("the clipboard is not available");
  gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
  // Asks a clipboard manager, if one runs, to keep the text after this program ends.
  gtk_clipboard_store(clipboard);
  return {};
}

Status DefaultBrowserOpener::open_url(const std::string& address) {
  // Checked before anything is launched, so an address outside roots_ never reaches the desktop's
  // handler.
  if (!platform::address_allowed(address, roots_)) return make_error("Not allowed to open the address " + address);
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
    // The message is copied because clearing the error frees the original.
    std::string message = error ? error->message : "the address could not be opened";
    g_clear_error(&error);
    return make_error(message);
  }
  return {};
}

}  // namespace dicewick::platform::gtk
