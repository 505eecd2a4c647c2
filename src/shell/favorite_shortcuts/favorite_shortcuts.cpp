/*
 * Keeps the favourites' global shortcuts in line with the wanted list. Both
 * sync_favorite_shortcuts, which builds that list from the favourites, and
 * reapply_favorite_shortcuts, which reuses the stored one, hand it to apply_favorite_shortcuts to
 * release and grab combinations. The check command only tries a combination out and leaves the
 * stored lists alone. The main accelerator has to be read before the favourites' mutex is taken:
 * set_main_shortcut locks the main state first and the favourites second, so the opposite nesting
 * could deadlock.
 */
#include "shell/favorite_shortcuts/favorite_shortcuts.hpp"

#include <algorithm>
#include <mutex>

#include "base/json.hpp"
#include "base/text/utf8.hpp"
#include "platform/call_args.hpp"
#include "shell/shortcut/shortcut.hpp"

namespace dicewick::shell::favorite_shortcuts {

namespace {

using shortcut::AcceleratorClass;
using shortcut::ShortcutKind;
using shortcut::ShortcutStatus;

// Answers the first entry with this id, or null. The pointer leads into `list` and must not be
// used after that list changes.
const Binding* find_by_id(const std::vector<Binding>& list, const std::string& id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const Binding& b) { return b.first == id; });
  return it == list.end() ? nullptr : &*it;
}

bool main_has(const std::optional<std::string>& main_accelerator, platform::HotKeyId id) {
  return main_accelerator && shortcut::is_valid_with_id(*main_accelerator, id);
}

// Runs the cheap checks against our own lists first and tries a grab last. The status carries the
// trimmed text, except when the favourite already holds the combination: then it carries the
// stored spelling.
ShortcutStatus check_favorite_shortcut(App& app, const std::string& id, const std::string& accelerator) {
  const auto main_accelerator = shortcut::current_main_accelerator(app);
  auto& state = app.states.get<FavoriteShortcuts>();
  std::lock_guard lock(state.mutex);
  const std::string text(text::trim_unicode_white_space(accelerator));
  const AcceleratorClass wanted = shortcut::classify_accelerator(text);
  if (wanted.kind == AcceleratorClass::Kind::Invalid) return {ShortcutKind::Invalid, text};
  if (wanted.kind == AcceleratorClass::Kind::Reserved) return {ShortcutKind::Reserved, text};

  // This has to come before the conflict checks, or a favourite would conflict with its own
  // registration.
  for (const auto& [owner, registered] : state.registered) {
    if (owner == id && shortcut::is_valid_with_id(registered, wanted.id)) return {ShortcutKind::Registered, registered};
  }
  if (main_has(main_accelerator, wanted.id)) return {ShortcutKind::Conflict, text};
  for (const auto& binding : state.registered) {
    if (shortcut::is_valid_with_id(binding.second, wanted.id)) return {ShortcutKind::Conflict, text};
  }
  // Counts combinations that other favourites want but did not get. The favourite's own entry is
  // skipped, so it can ask again for one it was refused.
  for (const auto& [owner, other] : state.wanted) {
    if (owner != id && shortcut::is_valid_with_id(other, wanted.id)) return {ShortcutKind::Conflict, text};
  }
  // A trial grab tells whether another program holds it.
  switch (shortcut::register_accelerator(app, text, id)) {
    case shortcut::RegisterOutcome::Registered:
      // The trial grab must not outlast the check, because the combination is not entered in
      // `registered`. The answer says it could be had now, not that it is held.
      shortcut::unregister_accelerator(app, text);
      return {ShortcutKind::Registered, text};
    case shortcut::RegisterOutcome::Unparsable: return {ShortcutKind::Invalid, text};
    case shortcut::RegisterOutcome::Refused: break;
  }
  return {ShortcutKind::Conflict, text};
}

}  // namespace

// Works in two passes, releasing before grabbing, so two favourites can swap combinations in one
// call: both old grabs are gone before either new one is tried.
std::vector<std::string> apply_favorite_shortcuts(App& app, FavoriteShortcuts& state,
                                                  const std::optional<std::string>& main_accelerator,
                                                  const std::vector<Binding>& wanted) {
  // Keep a registration only while its favourite still wants the same
  // combination.
  std::vector<Binding> kept;
  for (auto& binding : state.registered) {
    const Binding* want = find_by_id(wanted, binding.first);
    // The main shortcut needs no check here, since set_main_shortcut refuses a combination that a
    // favourite has registered.
    if (want && shortcut::same_valid_shortcut(binding.second, want->second)) {
      kept.push_back(std::move(binding));
    } else {
      shortcut::unregister_accelerator(app, binding.second);
    }
  }
  state.registered = std::move(kept);

  std::vector<std::string> distinct;
  std::vector<std::string> unavailable;
  for (const auto& [id, accelerator] : wanted) {
    // A repeated id takes no further place under the limit; its first entry decides which
    // combination is used.
    if (std::find(distinct.begin(), distinct.end(), id) != distinct.end()) {
      unavailable.push_back(id);
      continue;
    }
    distinct.push_back(id);
    // The id is counted before the test, so the 20th distinct id passes (20 > 20 is false) and the
    // 21st does not. Ids whose grab fails count too.
    if (distinct.size() > kFavoriteShortcutLimit) {
      // A favourite pushed past the limit by a new order may still hold a grab kept by the first
      // pass.
      auto it = std::find_if(state.registered.begin(), state.registered.end(),
                             [&wanted_id = id](const Binding& b) { return b.first == wanted_id; });
      if (it != state.registered.end()) {
        shortcut::unregister_accelerator(app, it->second);
        state.registered.erase(it);
      }
      unavailable.push_back(id);
      continue;
    }
    if (find_by_id(state.registered, id)) continue;
    const AcceleratorClass found = shortcut::classify_accelerator(accelerator);
    // Successful grabs join `registered` at once, so of two newcomers with the same combination
    // the earlier one gets it. A kept registration wins over a newcomer even if the newcomer
    // stands earlier.
    const bool usable = found.kind == AcceleratorClass::Kind::Valid && !main_has(main_accelerator, found.id) &&
                        std::none_of(state.registered.begin(), state.registered.end(),
                                     [&](const Binding& b) { return shortcut::is_valid_with_id(b.second, found.id); });
    if (usable && shortcut::register_accelerator(app, accelerator, id) == shortcut::RegisterOutcome::Registered) {
      state.registered.emplace_back(id, accelerator);
    } else {
      unavailable.push_back(id);
    }
  }
  // The whole list is stored, unavailable entries included, so a later reapply can grab what has
  // become free.
  state.wanted = wanted;
  state.unavailable = unavailable;
  return unavailable;
}

std::vector<std::string> sync_favorite_shortcuts(App& app, const std::vector<persist::Favorite>& favorites) {
  const auto main_accelerator = shortcut::current_main_accelerator(app);
  auto& state = app.states.get<FavoriteShortcuts>();
  std::lock_guard lock(state.mutex);
  std::vector<Binding> wanted;
  for (const auto& favorite : favorites) {
    if (!favorite.shortcut) continue;
    const std::string_view trimmed = text::trim_unicode_white_space(*favorite.shortcut);
    // Favourites with a blank shortcut stay out of the list: they use no place under the limit,
    // and a registration they had is released.
    if (!trimmed.empty()) wanted.emplace_back(favorite.id, std::string(trimmed));
  }
  return apply_favorite_shortcuts(app, state, main_accelerator, wanted);
}

void reapply_favorite_shortcuts(App& app) {
  const auto main_accelerator = shortcut::current_main_accelerator(app);
  std::vector<std::string> unavailable;
  {
    auto& state = app.states.get<FavoriteShortcuts>();
    std::lock_guard lock(state.mutex);
    const std::vector<Binding> wanted = state.wanted;
    unavailable = apply_favorite_shortcuts(app, state, main_accelerator, wanted);
  }
  // Sent after the mutex is released, and also when the list is empty. Without a popover nothing
  // is sent.
  if (auto window = app.popover()) (void)window.value()->emit(kUnavailableEvent, Json(unavailable));
}

void register_commands(CommandTable& table) {
  table.add("check_favorite_shortcut", channel::Runs::Main, [](App& app, platform::Call& call) {
    auto id = platform::required_string(call, "id");
    if (!id) {
      channel::respond(call, platform::Answer::error(id.error().message));
      return;
    }
    auto accelerator = platform::required_string(call, "accelerator");
    if (!accelerator) {
      channel::respond(call, platform::Answer::error(accelerator.error().message));
      return;
    }
    const ShortcutStatus status = check_favorite_shortcut(app, id.value(), accelerator.value());
    channel::respond(call, platform::Answer::json_text(shortcut::shortcut_status_json(status)));
  });
}

}  // namespace dicewick::shell::favorite_shortcuts
