/*
 * Works out the data folder from two environment values and hands out the mutex kept in the app's
 * shared states. The choice between the values depends only on the arguments given, while data_dir
 * supplies them from the process environment, read afresh on each call.
 */
#include "persist/data_dir.hpp"

#include <cstdlib>

#include "persist/persist_state.hpp"

namespace dicewick::persist {

namespace {

std::optional<std::filesystem::path> absolute(const std::optional<std::string>& value) {
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return std::filesystem::path(*value);
}

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

// With "data" and "/home/u" the first value is relative and skipped, so the result is
// /home/u/.local/share/app.dicewick.desktop.
Result<std::filesystem::path> resolve_data_dir(const std::optional<std::string>& xdg_data_home,
                                               const std::optional<std::string>& home) {
  if (auto base = absolute(xdg_data_home)) return *base / kAppIdentifier;
  if (auto base = absolute(home)) return *base / ".local" / "share" / kAppIdentifier;
  return make_error("no data folder: neither XDG_DATA_HOME nor HOME is an absolute path");
}

Result<std::filesystem::path> data_dir(App&) {
  return resolve_data_dir(environment("XDG_DATA_HOME"), environment("HOME"));
}

std::mutex& persist_lock(App& app) { return app.states.get<PersistLock>().mutex; }

}  // namespace dicewick::persist
