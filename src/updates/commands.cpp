/*
 * Carries the four update commands, which work together through one shared UpdateState. A check
 * stores the version it found, an install goes ahead only for that version and then sets the
 * installed flag, and a restart is refused until that flag is set. The state's mutex guards the
 * stored version and is not held during calls to the update source, while a separate lock admits
 * one install at a time.
 */
#include "updates/commands.hpp"

#include "persist/data_dir.hpp"
#include "persist/settings_file.hpp"
#include "platform/updater.hpp"
#include "updates/state.hpp"

namespace dicewick::updates {

namespace {

std::string kind_answer(const char* kind) { return to_compact(Json{{"kind", kind}}); }

// Stamps settings.json with the time of this check, after every check. A
// failure only means the next check may come sooner.
void record_check(App& app, UpdateState& state) {
  auto folder = persist::data_dir(app);
  if (!folder) return;
  std::lock_guard lock(persist::persist_lock(app));
  const std::uint64_t now = state.now_seconds();
  (void)persist::update_settings(folder.value(),
                                 [now](persist::Settings& settings) { settings.last_update_check = now; });
}

}  // namespace

bool update_check_due(App& app) {
  auto& state = app.states.get<UpdateState>();
  if (!state.source) return false;
  auto folder = persist::data_dir(app);
  if (!folder) return false;
  std::optional<persist::Settings> settings;
  std::uint64_t now = 0;
  {
    std::lock_guard lock(persist::persist_lock(app));
    settings = persist::read_current_settings(folder.value());
    // Read under the same lock as the settings. A time taken before waiting for the lock could be
    // older than a stamp written meanwhile, and the test below would then call a check due right
    // after one was made.
    now = state.now_seconds();
  }
  if (!settings || !settings->last_update_check) return true;
  const std::uint64_t last = *settings->last_update_check;
  // A stamp in the future, as after the clock was set back, counts as due. Testing that first also
  // keeps the unsigned subtraction from wrapping. With a last check at 1000, the next is due from
  // 87400 on.
  return now < last || now - last >= kCheckInterval;
}

std::string check_for_update(App& app) {
  auto& state = app.states.get<UpdateState>();
  if (!state.source) return kind_answer("not_supported");
  auto found = state.source->check();
  std::optional<std::string> version;
  if (found && found.value()) version = found.value()->version;
  {
    std::lock_guard lock(state.mutex);
    // Also written when the check failed or found nothing, which clears an earlier offer;
    // install_update then answers "failed" until a later check finds one.
    state.latest_version = version;
  }
  record_check(app, state);
  if (!found) return kind_answer("failed");
  if (!version) return kind_answer("up_to_date");
  Json answer = Json::object();
  answer["kind"] = "available";
  answer["version"] = *version;
  return to_compact(answer);
}

std::string install_update(App& app) {
  auto& state = app.states.get<UpdateState>();
  if (!state.source) return "failed";
  // Tries the lock instead of waiting, so a second request during an install fails at once and
  // does not install again afterwards. The lock is held until this function returns.
  std::unique_lock one_install(state.install, std::try_to_lock);
  if (!one_install.owns_lock()) return "failed";
  std::optional<std::string> expected;
  {
    std::lock_guard lock(state.mutex);
    expected = state.latest_version;
  }
  if (!expected) return "failed";
  // The server may have moved on since the user saw the offer: install only
  // the version the user was shown, and exactly the update this check found.
  auto found = state.source->check();
  if (!found || !found.value() || found.value()->version != *expected) return "failed";
  if (!state.source->download_and_install(*found.value())) return "failed";
  state.installed = true;
  return "installed";
}

// Normally this only asks the loop to end with the restart exit code, so success means that the
// request was accepted, not that the program has restarted.
Status restart_for_update(App& app) {
  auto& state = app.states.get<UpdateState>();
  if (!state.installed) return make_error(kNoUpdateInstalled);
  if (!app.desktop.loop().request_exit(platform::kRestartExitCode)) {
    // The loop is already gone: start the installed program at once.
    platform::Updater* updater = app.desktop.updater();
    return updater ? updater->restart_now() : make_error("no updater service");
  }
  return {};
}

void register_commands(CommandTable& table) {
  using channel::Runs;
  using platform::Answer;
  table.add("update_check_due", Runs::Main,
            [](App& app, platform::Call& call) { channel::respond(call, Answer::json(update_check_due(app))); });
  table.add("check_for_update", Runs::Task,
            [](App& app, platform::Call& call) { channel::respond(call, Answer::json_text(check_for_update(app))); });
  table.add("install_update", Runs::Task,
            [](App& app, platform::Call& call) { channel::respond(call, Answer::json(install_update(app))); });
  table.add("restart_for_update", Runs::Main, [](App& app, platform::Call& call) {
    channel::respond(call, channel::answer_of(restart_for_update(app)));
  });
}

}  // namespace dicewick::updates
