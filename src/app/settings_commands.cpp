// The commands through which the page stores its choices.
#include "app/commands.hpp"
#include "links/links_state.hpp"
#include "persist/favorites_file.hpp"
#include "persist/folder_lock.hpp"
#include "persist/settings_file.hpp"
#include "persist/stored_state.hpp"
#include "platform/call_args.hpp"
#include "shell/favorite_shortcuts/favorite_shortcuts.hpp"

namespace dicewick::app {

namespace {

using channel::answer_of;
using channel::respond;
using channel::with_arg;
using persist::Settings;
using persist::with_folder_locked;
using platform::Answer;
using platform::Call;
using std::filesystem::path;

constexpr const char* kNotAColor = "not a color";
constexpr const char* kNotACustomRoll = "not a custom roll";

// The settings pattern: folder, lock, load, change, save, answer.
Answer change_settings(App& app, const std::function<void(Settings&)>& change) {
  return with_folder_locked(app,
                            [&](const path& folder) { return answer_of(persist::update_settings(folder, change)); });
}

void save_shortcut(App& app, Call& call) {
  with_arg(call, platform::required_string(call, "shortcut"), [&](std::string shortcut) {
    // The text is moved out, so this change can run only once. Nothing here registers the
    // shortcut: setup_app reads the stored text at start and does that.
    return change_settings(app, [&](Settings& s) { s.shortcut = std::move(shortcut); });
  });
}

void save_three_d(App& app, Call& call) {
  with_arg(call, platform::required_bool(call, "enabled"),
           [&](bool enabled) { return change_settings(app, [&](Settings& s) { s.three_d = enabled; }); });
}

void save_sounds(App& app, Call& call) {
  // All three are read before any is stored, so one bad argument leaves all three settings as they
  // were. The loop answers with the first error in this order: with both naturalTwenty and
  // naturalOne missing, the answer speaks of naturalTwenty.
  auto dice = platform::required_bool(call, "dice");
  auto twenty = platform::required_bool(call, "naturalTwenty");
  auto one = platform::required_bool(call, "naturalOne");
  for (const auto* arg : {&dice, &twenty, &one}) {
    if (!*arg) return respond(call, Answer::error(arg->error().message));
  }
  // One change sets all three fields, so they reach the file in a single write.
  respond(call, change_settings(app, [&](Settings& s) {
            s.dice_sounds = dice.value();
            s.natural_twenty_sound = twenty.value();
            s.natural_one_sound = one.value();
          }));
}

void save_appearance(App& app, Call& call) {
  auto dice = platform::required_string(call, "diceColor");
  if (!dice) return respond(call, Answer::error(dice.error().message));
  auto tray = platform::required_string(call, "trayColor");
  if (!tray) return respond(call, Answer::error(tray.error().message));
  bool refused = false;
  // Each valid colour is stored even when the other is refused; the write
  // happens either way and its failure is the answer that counts.
  Answer written = change_settings(app, [&](Settings& s) {
    if (persist::is_valid_color(dice.value())) s.dice_color = dice.value();
    else refused = true;
    if (persist::is_valid_color(tray.value())) s.tray_color = tray.value();
    else refused = true;
  });
  if (written.kind == Answer::Kind::Null && refused) written = Answer::error(kNotAColor);
  respond(call, std::move(written));
}

void save_allow_links(App& app, Call& call) {
  with_arg(call, platform::required_bool(call, "allowed"), [&](bool allowed) {
    {
      // Links follow the new switch from now on, whether or not it is stored.
      auto& links = app.states.get<links::Links>();
      // The inner block releases the mutex before the settings file is written, so link handling
      // does not wait for the disk.
      std::lock_guard lock(links.mutex);
      links.allow_links = allowed;
    }
    return change_settings(app, [&](Settings& s) { s.allow_links = allowed; });
  });
}

void save_last_custom(App& app, Call& call) {
  auto value = platform::required_value(call, "roll");
  if (!value) return respond(call, Answer::error(value.error().message));
  auto roll = persist::read_last_custom(value.value());
  if (!roll) return respond(call, Answer::error(platform::invalid_args_text(call.name, "roll", roll.error().message)));
  respond(call, with_folder_locked(app, [&](const path& folder) {
            if (!persist::is_valid_last_custom(roll.value())) return Answer::error(kNotACustomRoll);
            return answer_of(persist::update_settings(folder, [&](Settings& s) { s.last_custom = roll.value(); }));
          }));
}

void save_favorites(App& app, Call& call) {
  auto value = platform::required_value(call, "favorites");
  if (!value) return respond(call, Answer::error(value.error().message));
  auto list = persist::read_favorite_list(value.value());
  if (!list) {
    return respond(call, Answer::error(platform::invalid_args_text(call.name, "favorites", list.error().message)));
  }
  respond(call, with_folder_locked(app, [&](const path& folder) {
            // An unreadable favorites.json is set aside before the new list
            // replaces it; if it cannot be, nothing is written.
            if (auto kept = persist::protect_unreadable_favorites(folder); !kept)
              return Answer::error(kept.error().message);
            const persist::Favorites record{persist::kFavoritesSchemaVersion, list.value()};
            if (auto saved = persist::save_favorites_file(folder, record); !saved)
              return Answer::error(saved.error().message);
            links::set_link_favorites(app, record.favorites);
            auto unavailable = shell::favorite_shortcuts::sync_favorite_shortcuts(app, record.favorites);
            return Answer::json(Json(unavailable));
          }));
}

}  // namespace

void register_settings_commands(CommandTable& table) {
  using channel::Runs;
  // The names are what the page calls, so renaming one here breaks its caller.
  table.add("save_shortcut", Runs::Main, save_shortcut);
  table.add("save_three_d", Runs::Main, save_three_d);
  table.add("save_sounds", Runs::Main, save_sounds);
  table.add("save_appearance", Runs::Main, save_appearance);
  table.add("save_allow_links", Runs::Main, save_allow_links);
  table.add("save_last_custom", Runs::Main, save_last_custom);
  table.add("save_favorites", Runs::Main, save_favorites);
}

}  // namespace dicewick::app
