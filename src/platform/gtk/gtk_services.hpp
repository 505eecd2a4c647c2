#pragma once
// Monitors from GDK, the GTK clipboard and the default-browser opener.
#include <string>
#include <vector>

#include "platform/monitors.hpp"
#include "platform/services.hpp"

namespace dicewick::platform::gtk {

class GdkMonitors final : public Monitors {
 public:
  Result<std::vector<Monitor>> list() override;
  Result<std::optional<Monitor>> primary() override;
  Result<std::optional<Monitor>> at_point(std::int32_t x, std::int32_t y) override;
};

class SystemClipboard final : public Clipboard {
 public:
  Status write_text(const std::string& text) override;
};

// Opens addresses under the allowed https roots only; never through a shell.
class DefaultBrowserOpener final : public Opener {
 public:
  explicit DefaultBrowserOpener(std::vector<std::string> roots) : roots_(std::move(roots)) {}
  Status open_url(const std::string& address) override;

 private:
  std::vector<std::string> roots_;
};

}  // namespace dicewick::platform::gtk
