/*
 * Answers get_diagnostics in two steps: gather_diagnostics copies shared state and the current
 * monitor list into a plain Diagnostics value, then diagnostics_json turns that value into text
 * without touching the application. The popover and link states are read under their own mutexes,
 * one after the other and never both at once. A failed monitor list ends the gathering, and its
 * message becomes the answer.
 */
#include "app/diagnostics_commands.hpp"

#include <mutex>

#include "app/app_commands.hpp"
#include "app/commands.hpp"
#include "base/json.hpp"
#include "base/text/number_format.hpp"
#include "links/links_state.hpp"
#include "runtime/commands.hpp"

namespace dicewick::app {

namespace {

// A double holds every 32-bit integer exactly, so the widening loses nothing.
Rect rect_of(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
  return Rect{static_cast<double>(x), static_cast<double>(y), static_cast<double>(width), static_cast<double>(height)};
}

// Quotes and escapes the text, so a quote or backslash in a monitor name cannot break the JSON
// joined by hand below.
std::string text_json(const std::string& text) { return to_compact(Json(text)); }

std::string rect_json(const Rect& r) {
  return "{\"x\":" + text::write_number(r.x) + ",\"y\":" + text::write_number(r.y) +
         ",\"width\":" + text::write_number(r.width) + ",\"height\":" + text::write_number(r.height) + "}";
}

// A missing rectangle is written as null, so its key stays in the answer.
std::string optional_rect_json(const std::optional<Rect>& r) { return r ? rect_json(*r) : "null"; }

std::string monitor_json(const MonitorInfo& m) {
  return "{\"name\":" + (m.name ? text_json(*m.name) : std::string("null")) + ",\"bounds\":" + rect_json(m.bounds) +
         ",\"workArea\":" + rect_json(m.work_area) + ",\"scale\":" + text::write_number(m.scale) + "}";
}

}  // namespace

Result<Diagnostics> gather_diagnostics(App& app) {
  Diagnostics out;
  {
    auto& popover = app.states.get<shell::popover::PopoverState>();
    // Held only while the fields are copied; the block ends before the monitors are asked for.
    std::lock_guard lock(popover.mutex);
    out.requested_width = popover.requested_width;
    out.requested_height = popover.requested_height;
    // Until a placement is stored, these five fields stay empty, while the requested size is still
    // reported.
    if (popover.placement) {
      const auto& p = *popover.placement;
      out.tray = p.tray;
      out.monitor = p.monitor;
      out.work_area = p.work_area;
      out.scale = p.scale;
      out.placement = p.window;
    }
  }

  auto monitors = app.desktop.monitors().list();
  // Returns no partial result: the popover fields already copied are dropped.
  if (!monitors) return monitors.error();
  for (const auto& m : monitors.value()) {
    out.monitors.push_back(MonitorInfo{m.name, rect_of(m.x, m.y, m.width, m.height),
                                       rect_of(m.work_x, m.work_y, m.work_width, m.work_height), m.scale});
  }

  out.app_version = app_info().version;
  out.shortcut = shell::shortcut::read_shortcut_status(app);
  {
    auto& links = app.states.get<links::Links>();
    std::lock_guard lock(links.mutex);
    // Carries only the error's name and a length, not the link itself.
    if (links.last_error)
      out.last_link = LastLink{links::link_error_name(links.last_error->first), links.last_error->second};
  }
  return out;
}

std::string diagnostics_json(const Diagnostics& d) {
  std::string monitors = "[";
  // The comma goes before every entry but the first: none gives [], two give [a,b].
  for (std::size_t i = 0; i < d.monitors.size(); ++i) {
    if (i) monitors += ",";
    monitors += monitor_json(d.monitors[i]);
  }
  monitors += "]";
  // The length goes through std::to_string to stay an integer, unlike the numbers given to
  // write_number.
  const std::string last_link = d.last_link ? "{\"reason\":" + text_json(d.last_link->reason) +
                                                  ",\"length\":" + std::to_string(d.last_link->length) + "}"
                                            : "null";
  return "{\"platform\":" + text_json(d.platform) + ",\"appVersion\":" + text_json(d.app_version) +
         ",\"tray\":" + optional_rect_json(d.tray) + ",\"monitor\":" + optional_rect_json(d.monitor) +
         ",\"workArea\":" + optional_rect_json(d.work_area) +
         ",\"scale\":" + (d.scale ? text::write_number(*d.scale) : std::string("null")) + ",\"requested\":[" +
         text::write_number(d.requested_width) + "," + text::write_number(d.requested_height) + "]" +
         ",\"placement\":" + optional_rect_json(d.placement) + ",\"monitors\":" + monitors +
         ",\"shortcut\":" + shell::shortcut::shortcut_status_json(d.shortcut) + ",\"lastLink\":" + last_link + "}";
}

void register_diagnostics_commands(CommandTable& table) {
  table.add("get_diagnostics", channel::Runs::Main, [](App& app, platform::Call& call) {
    auto gathered = gather_diagnostics(app);
    // Both outcomes respond to the call, so a failure reaches the page as an error.
    channel::respond(call, gathered ? platform::Answer::json_text(diagnostics_json(gathered.value()))
                                    : platform::Answer::error(gathered.error().message));
  });
}

}  // namespace dicewick::app
