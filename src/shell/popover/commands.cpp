/*
 * Answers the page's requests to resize or hide the popover. A resize is checked, stored as the
 * requested size in the shared popover state, and applied by place_popover, which reads that size
 * back; the result is converted to logical pixels for the answer.
 */
#include "shell/popover/commands.hpp"

#include <cmath>
#include <mutex>

#include "base/text/number_format.hpp"
#include "platform/call_args.hpp"
#include "shell/popover/placement.hpp"
#include "shell/popover/state.hpp"
#include "shell/popover/window.hpp"

namespace dicewick::shell::popover {

namespace {

// The finite test also turns away NaN and infinity, which must not reach the stored size.
bool positive_size(double value) { return std::isfinite(value) && value > 0; }

std::string size_answer(double width, double height) {
  return "{\"width\":" + text::write_number(width) + ",\"height\":" + text::write_number(height) + "}";
}

}  // namespace

Result<std::string> set_popover_size(App& app, double width, double height) {
  if (!positive_size(width) || !positive_size(height)) return make_error(kPopoverSizeError);
  {
    // Stored before placing, and the lock released, because place_popover locks the same mutex to
    // read the size.
    auto& state = app.states.get<PopoverState>();
    std::lock_guard lock(state.mutex);
    state.requested_width = width;
    state.requested_height = height;
  }
  auto placed = place_popover(app);
  if (!placed) return placed.error();
  // With no monitor to place on, the window is untouched and the request is echoed; the stored
  // size serves the next placement.
  if (!placed.value()) return size_answer(width, height);
  const Placement& placement = *placed.value();
  // std::round rounds halves away from zero.
  return size_answer(std::round(placement.window.width / placement.scale),
                     std::round(placement.window.height / placement.scale));
}

void register_commands(CommandTable& table) {
  table.add("set_popover_size", channel::Runs::Main, [](App& app, platform::Call& call) {
    // Width is checked first, so its error is the one reported when both are bad.
    auto width = platform::required_number(call, "width");
    if (!width) {
      call.responder->resolve(platform::Answer::error(width.error().message));
      return;
    }
    auto height = platform::required_number(call, "height");
    if (!height) {
      call.responder->resolve(platform::Answer::error(height.error().message));
      return;
    }
    auto answer = set_popover_size(app, width.value(), height.value());
    call.responder->resolve(answer ? platform::Answer::json_text(std::move(answer).value())
                                   : platform::Answer::error(answer.error().message));
  });
  table.add("hide_popover", channel::Runs::Main, [](App& app, platform::Call& call) {
    auto hidden = hide_popover_window(app);
    call.responder->resolve(hidden ? platform::Answer::null() : platform::Answer::error(hidden.error().message));
  });
}

}  // namespace dicewick::shell::popover
