/*
 * Serves the page's two popover commands, resizing and hiding. A size request is checked, stored
 * in PopoverState and then applied by place_popover; the answer reports the size the window got,
 * in logical pixels. Each handler resolves its responder once on every path, with a result or an
 * error text.
 */
#include "shell/popover_commands.hpp"

#include <cmath>
#include <mutex>

#include "dispatch/args.hpp"
#include "shell/popover_placement.hpp"
#include "shell/popover_state.hpp"
#include "shell/popover_window.hpp"
#include "text/number_format.hpp"

namespace dicewick::shell::popover {

namespace {

bool positive_size(double value) { return std::isfinite(value) && value > 0; }

std::string size_answer(double width, double height) {
  return "{\"width\":" + text::write_number(width) + ",\"height\":" + text::write_number(height) + "}";
}

}  // namespace

Result<std::string> set_popover_size(App& app, double width, double height) {
  // NaN, infinity, zero and negative sizes are refused before anything is stored, so the earlier
  // request stays in force.
  if (!positive_size(width) || !positive_size(height)) return make_error(kPopoverSizeError);
  {
    // The new size remains stored even if placing fails below. The block ends the lock before
    // place_popover runs.
    auto& state = app.states.get<PopoverState>();
    std::lock_guard lock(state.mutex);
    state.requested_width = width;
    state.requested_height = height;
  }
  auto placed = place_popover(app);
  if (!placed) return placed.error();
  // With no monitor to place on, the request is echoed back unrounded.
  if (!placed.value()) return size_answer(width, height);
  // Physical pixels go back to logical ones: a window 700 wide at scale 1.5 gives 466.67, answered
  // as 467.
  const Placement& placement = *placed.value();
  // std::round rounds halves away from zero.
  return size_answer(std::round(placement.window.width / placement.scale),
                     std::round(placement.window.height / placement.scale));
}

void register_commands(dispatch::CommandTable& table) {
  table.add("set_popover_size", dispatch::Runs::Main, [](App& app, dispatch::Call& call) {
    auto width = dispatch::required_number(call, "width");
    if (!width) {
      call.responder->resolve(dispatch::Answer::error(width.error().message));
      return;
    }
    auto height = dispatch::required_number(call, "height");
    if (!height) {
      call.responder->resolve(dispatch::Answer::error(height.error().message));
      return;
    }
    auto answer = set_popover_size(app, width.value(), height.value());
    call.responder->resolve(answer ? dispatch::Answer::json_text(std::move(answer).value())
                                   : dispatch::Answer::error(answer.error().message));
  });
  table.add("hide_popover", dispatch::Runs::Main, [](App& app, dispatch::Call& call) {
    auto hidden = hide_popover_window(app);
    call.responder->resolve(hidden ? dispatch::Answer::null() : dispatch::Answer::error(hidden.error().message));
  });
}

}  // namespace dicewick::shell::popover
