#pragma once
// Where the stored files live: $XDG_DATA_HOME/app.dicewick.desktop, or
// ~/.local/share/app.dicewick.desktop. Resolving creates nothing.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "runtime/app.hpp"

namespace dicewick::persist {

inline constexpr const char* kAppIdentifier = "app.dicewick.desktop";

// The folder from the two environment values (absent = nullopt). A value
// that is empty or not an absolute path is ignored, as XDG asks.
Result<std::filesystem::path> resolve_data_dir(const std::optional<std::string>& xdg_data_home,
                                               const std::optional<std::string>& home);

// The folder for this process's environment.
Result<std::filesystem::path> data_dir(App& app);

// The mutex every stored-file operation holds.
std::mutex& persist_lock(App& app);

}  // namespace dicewick::persist
