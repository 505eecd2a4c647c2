/*
 * Plays a window as plain fields. Each operation first looks up an injected failure and returns it
 * before touching any state, so a failed call leaves no trace in calls or emitted.
 */
#include "platform/fake/fake_window.hpp"

namespace dicewick::platform::fake {

// Null means no failure is injected; otherwise the pointer leads into the map and is good until
// that entry is cleared.
const std::string* FakeWindow::failure(WindowOp op) const {
  auto it = failures_.find(op);
  return it == failures_.end() ? nullptr : &it->second;
}

Result<bool> FakeWindow::is_visible() {
  if (auto* text = failure(WindowOp::IsVisible)) return make_error(*text);
  return visible;
}

Result<bool> FakeWindow::is_focused() {
  if (auto* text = failure(WindowOp::IsFocused)) return make_error(*text);
  // visible is public and a test may clear it directly, without hide, so the focus flag alone is
  // not enough.
  return visible && focused_;
}

Status FakeWindow::show() {
  if (auto* text = failure(WindowOp::Show)) return make_error(*text);
  calls.push_back("show");
  visible = true;
  return {};
}

Status FakeWindow::hide() {
  if (auto* text = failure(WindowOp::Hide)) return make_error(*text);
  calls.push_back("hide");
  visible = false;
  focused_ = false;
  return {};
}

Status FakeWindow::focus() {
  if (auto* text = failure(WindowOp::Focus)) return make_error(*text);
  calls.push_back("focus");
  // Focusing a hidden window succeeds but takes no focus: after hide, focus and show it is still
  // unfocused.
  focused_ = visible;
  return {};
}

Status FakeWindow::set_outer_position(std::int32_t new_x, std::int32_t new_y) {
  if (auto* text = failure(WindowOp::SetPosition)) return make_error(*text);
  calls.push_back("position " + std::to_string(new_x) + "," + std::to_string(new_y));
  x = new_x;
  y = new_y;
  return {};
}

Status FakeWindow::set_size(std::uint32_t new_width, std::uint32_t new_height) {
  if (auto* text = failure(WindowOp::SetSize)) return make_error(*text);
  calls.push_back("size " + std::to_string(new_width) + "x" + std::to_string(new_height));
  width = new_width;
  height = new_height;
  return {};
}

Status FakeWindow::emit(const std::string& event, const Json& payload) {
  if (auto* text = failure(WindowOp::Emit)) return make_error(*text);
  emitted.push_back({event, to_compact(payload)});
  return {};
}

}  // namespace dicewick::platform::fake
