/*
 * Sorts, grabs and releases global shortcuts, for the main one that toggles the popover and for
 * those of favourites. Texts are compared by the hotkey id they parse to, so different spellings
 * of one combination count as equal. set_main_shortcut checks a request against the favourites'
 * registrations, grabs it, records the result and then has the favourites applied again. A key
 * press comes back through the handler made in register_accelerator to on_shortcut_pressed. Where
 * both mutexes are needed, the main state's is taken before the favourites'.
 */
#include "shell/shortcut/shortcut.hpp"

#include <array>
#include <mutex>
#include <vector>

#include "base/json.hpp"
#include "base/text/utf8.hpp"
#include "platform/accelerator.hpp"
#include "platform/call_args.hpp"
#include "shell/favorite_shortcuts/favorite_shortcuts.hpp"
#include "shell/pending/pending.hpp"
#include "shell/popover/window.hpp"

namespace dicewick::shell::shortcut {

namespace {

constexpr std::array<std::string_view, 15> kReserved{
    "Control+C", "Control+V",          "Control+X", "Control+Z", "Control+Y", "Control+A", "Control+S", "Alt+F4",
    "Alt+Tab",   "Control+Alt+Delete", "Super+L",   "Super+D",   "Super+E",   "Super+R",   "Super+Tab",
};

// Only parses, without the modifier and reserved checks, so classify_accelerator can use it on the
// reserved entries themselves.
std::optional<platform::HotKeyId> parse_id(std::string_view text) {
  auto combination = platform::accelerator::parse_accelerator(text::trim_unicode_white_space(text));
  if (!combination) return std::nullopt;
  return platform::accelerator::hotkey_id(*combination);
}

}  // namespace

AcceleratorClass classify_accelerator(std::string_view text) {
  auto combination = platform::accelerator::parse_accelerator(text::trim_unicode_white_space(text));
  if (!combination) return {};
  // Control, Alt or Super must be present. A bare key, or one with Shift alone, gets the same
  // empty answer as text that does not parse, as a global grab on it would get in the way of
  // ordinary typing.
  if ((combination->modifiers &
       (platform::accelerator::kControl | platform::accelerator::kAlt | platform::accelerator::kSuper)) == 0)
    return {};
  const platform::HotKeyId id = platform::accelerator::hotkey_id(*combination);
  for (std::string_view reserved : kReserved) {
    // An entry that did not parse would match nothing, because an empty optional never equals an
    // id. The answer carries 0 instead of the real id, so callers must look at the kind before the
    // id.
    if (parse_id(reserved) == id) return {AcceleratorClass::Kind::Reserved, 0};
  }
  return {AcceleratorClass::Kind::Valid, id};
}

bool is_valid_with_id(std::string_view text, platform::HotKeyId id) {
  const AcceleratorClass found = classify_accelerator(text);
  // The kind is tested as well because reserved combinations carry id 0, which would otherwise
  // match a wanted id of 0.
  return found.kind == AcceleratorClass::Kind::Valid && found.id == id;
}

// Two identical texts still do not count as the same when they are invalid or reserved.
bool same_valid_shortcut(std::string_view a, std::string_view b) {
  const AcceleratorClass first = classify_accelerator(a);
  return first.kind == AcceleratorClass::Kind::Valid && is_valid_with_id(b, first.id);
}

// Checks only that the text parses; callers classify it first to keep out reserved combinations.
// No `favorite_id` means the main shortcut. The handler owns its copy of the id but refers to
// `app`, which must outlive the grab.
RegisterOutcome register_accelerator(App& app, std::string_view text, std::optional<std::string> favorite_id) {
  auto id = parse_id(text);
  if (!id) return RegisterOutcome::Unparsable;
  auto handler = [&app, favorite_id = std::move(favorite_id)](platform::KeyState state) {
    on_shortcut_pressed(app, favorite_id, state);
  };
  return app.desktop.hotkeys().grab(*id, std::move(handler)) == platform::GrabOutcome::Registered
             ? RegisterOutcome::Registered
             : RegisterOutcome::Refused;
}

// Goes by id, so any spelling of the combination releases it. Text that does not parse is ignored.
void unregister_accelerator(App& app, std::string_view text) {
  if (auto id = parse_id(text)) app.desktop.hotkeys().release(*id);
}

const char* shortcut_kind_name(ShortcutKind kind) {
  switch (kind) {
    case ShortcutKind::Registered: return "registered";
    case ShortcutKind::Conflict: return "conflict";
    case ShortcutKind::Invalid: return "invalid";
    case ShortcutKind::Reserved: return "reserved";
  }
  return "invalid";
}

std::string shortcut_status_json(const ShortcutStatus& status) {
  Json answer = Json::object();
  answer["kind"] = shortcut_kind_name(status.kind);
  answer["accelerator"] = status.accelerator;
  return to_compact(answer);
}

ShortcutStatus set_main_shortcut(App& app, const std::string& text) {
  // Starts as Invalid with the requested text, which stays the answer when no branch below changes
  // it.
  ShortcutStatus status{ShortcutKind::Invalid, text};
  {
    auto& state = app.states.get<ShortcutState>();
    std::lock_guard lock(state.mutex);
    std::vector<std::string> favorite_accelerators;
    {
      // Copies the accelerators so that the favourites' mutex is held only briefly, inside the
      // main one.
      auto& favorites = app.states.get<favorite_shortcuts::FavoriteShortcuts>();
      std::lock_guard favorites_lock(favorites.mutex);
      for (const auto& binding : favorites.registered) favorite_accelerators.push_back(binding.second);
    }

    const AcceleratorClass wanted = classify_accelerator(text);
    if (wanted.kind == AcceleratorClass::Kind::Reserved) {
      status.kind = ShortcutKind::Reserved;
    } else if (wanted.kind == AcceleratorClass::Kind::Valid) {
      if (state.registered && is_valid_with_id(*state.registered, wanted.id)) {
        // Already ours in some spelling: nothing to grab or release.
        status = {ShortcutKind::Registered, *state.registered};
      } else {
        bool taken = false;
        // Only registered combinations block the main shortcut. One that a favourite merely wants
        // can be taken, and the reapply below then reports that favourite as unavailable.
        for (const auto& accelerator : favorite_accelerators) taken = taken || is_valid_with_id(accelerator, wanted.id);
        if (taken) {
          status.kind = ShortcutKind::Conflict;
        } else {
          switch (register_accelerator(app, text, std::nullopt)) {
            case RegisterOutcome::Registered:
              // Grab the new one first, so a refusal leaves the old one working.
              if (state.registered) unregister_accelerator(app, *state.registered);
              state.registered = text;
              status.kind = ShortcutKind::Registered;
              break;
            case RegisterOutcome::Unparsable: status.kind = ShortcutKind::Invalid; break;
            case RegisterOutcome::Refused: status.kind = ShortcutKind::Conflict; break;
          }
        }
      }
    }
    // These describe the last attempt, while `registered` is what is really held. If X is held and
    // Y is refused, `registered` stays X, `requested` becomes Y and `kind` is Conflict.
    state.kind = status.kind;
    state.requested = status.accelerator;
  }
  // Must stay outside the block above, because the reapply reads the main accelerator and so locks
  // the same mutex. It gives favourites a chance at the combination just released.
  if (status.kind == ShortcutKind::Registered) favorite_shortcuts::reapply_favorite_shortcuts(app);
  return status;
}

// Answers a copy, so the caller can use it without the lock; none while no main shortcut is
// registered.
std::optional<std::string> current_main_accelerator(App& app) {
  auto& state = app.states.get<ShortcutState>();
  std::lock_guard lock(state.mutex);
  return state.registered;
}

ShortcutStatus read_shortcut_status(App& app) {
  auto& state = app.states.get<ShortcutState>();
  std::lock_guard lock(state.mutex);
  return {state.kind, state.requested};
}

void on_shortcut_pressed(App& app, const std::optional<std::string>& favorite_id, platform::KeyState state) {
  // Without this test, letting go of the keys would act a second time and undo the toggle.
  if (state != platform::KeyState::Pressed) return;
  if (favorite_id) {
    pending::queue_pending_roll(
        app,
        pending::PendingRoll{pending::PendingRoll::Kind::Favorite, *favorite_id, pending::RollSource::Shortcut, {}});
    return;
  }
  auto window = app.popover();
  if (!window) return;
  auto visible = window.value()->is_visible();
  // When the visibility can't be read, the press does nothing rather than guess a direction.
  if (!visible) return;
  if (visible.value()) {
    (void)popover::hide_popover_window(app);
  } else {
    (void)popover::show_popover_window(app);
  }
}

void register_commands(CommandTable& table) {
  table.add("set_shortcut", channel::Runs::Main, [](App& app, platform::Call& call) {
    auto accelerator = platform::required_string(call, "accelerator");
    if (!accelerator) {
      channel::respond(call, platform::Answer::error(accelerator.error().message));
      return;
    }
    // set_main_shortcut stores and answers the text as it gets it, so the surrounding white space
    // has to come off here.
    const std::string trimmed(text::trim_unicode_white_space(accelerator.value()));
    channel::respond(call, platform::Answer::json_text(shortcut_status_json(set_main_shortcut(app, trimmed))));
  });
  table.add("shortcut_status", channel::Runs::Main, [](App& app, platform::Call& call) {
    channel::respond(call, platform::Answer::json_text(shortcut_status_json(read_shortcut_status(app))));
  });
}

}  // namespace dicewick::shell::shortcut
