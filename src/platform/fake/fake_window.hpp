#pragma once
// A window that records what was asked of it. Any operation can be made to
// fail with a given text.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/window.hpp"

namespace dicewick::platform::fake {

enum class WindowOp { IsVisible, IsFocused, Show, Hide, Focus, SetPosition, SetSize, Emit };

class FakeWindow final : public Window {
 public:
  explicit FakeWindow(std::string label) : label_(std::move(label)) {}

  std::string label() const override { return label_; }
  Result<bool> is_visible() override;
  Result<bool> is_focused() override;
  Status show() override;
  Status hide() override;
  Status focus() override;
  Status set_outer_position(std::int32_t x, std::int32_t y) override;
  Status set_size(std::uint32_t width, std::uint32_t height) override;
  Status emit(const std::string& event, const Json& payload) override;

  // Every later call of `op` fails with `text` until cleared.
  void fail(WindowOp op, std::string text) { failures_[op] = std::move(text); }
  void clear_failure(WindowOp op) { failures_.erase(op); }

  // The focus moves away, as when the user clicks elsewhere.
  void lose_focus() { focused_ = false; }

  bool visible = false;
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  // Calls in order: "show", "hide", "focus", "position 10,20", "size 414x480".
  std::vector<std::string> calls;
  struct Emitted {
    std::string event;
    std::string payload;  // compact JSON text
  };
  std::vector<Emitted> emitted;

 private:
  const std::string* failure(WindowOp op) const;

  std::string label_;
  bool focused_ = false;
  std::map<WindowOp, std::string> failures_;
};

}  // namespace dicewick::platform::fake
