#include "app/setup.hpp"

#include <mutex>

#include "app/tray_menu.hpp"
#include "links/link_handling.hpp"
#include "links/link_request.hpp"
#include "links/links_state.hpp"
#include "persist/stored_state.hpp"
#include "share/start.hpp"
#include "shell/favorite_shortcuts/favorite_shortcuts.hpp"
#include "shell/popover/window.hpp"
#include "shell/shortcut/shortcut.hpp"
#include "updates/state.hpp"

namespace dicewick::app {

void register_main_shortcut(const std::string& stored,
                            const std::function<shell::shortcut::ShortcutKind(const std::string&)>& set) {
  // With "Ctrl+K" stored but not registered, "Alt+Shift+D" is tried next; with "Alt+Shift+D"
  // itself stored, there is no second try. If the default fails too, start-up goes on without a
  // main shortcut.
  if (set(stored) != shell::shortcut::ShortcutKind::Registered && stored != kDefaultMainShortcut) {
    (void)set(kDefaultMainShortcut);
  }
}

void finish_links(App& app) { links::release_start_up_request(app); }

Status setup_app(App& app, SetupInputs inputs) {
  share::start_sharing(app, share::secret_service_name(inputs.environment == BuildEnvironment::Sandbox));
  updates::register_update_state(app, inputs.environment == BuildEnvironment::Production, std::move(inputs.updater));

  auto& tray = app.desktop.tray();
  const auto items = tray_menu_items();
  if (auto menu = tray.create_menu(items); !menu) return menu;
  if (auto icon = tray.create_icon(tray_icon_spec(app, std::move(inputs.tray_icon_png))); !icon) return icon;

  if (inputs.perf_mode) {
    if (auto shown = shell::popover::show_popover_window(app); !shown) return shown;
  }

  // A write cut short by a kill leaves its temporary file; start clean.
  (void)persist::remove_stale_temporaries(app);
  std::string shortcut = kDefaultMainShortcut;
  std::vector<persist::Favorite> favorites;
  if (auto stored = persist::load_stored_state(app)) {
    shortcut = stored.value().shortcut;
    favorites = std::move(stored.value().favorites);
    persist::set_startup_recovered(app, std::move(stored.value().recovered));
    auto& links_state = app.states.get<links::Links>();
    std::lock_guard lock(links_state.mutex);
    links_state.allow_links = stored.value().allow_links;
  }

  links::set_link_favorites(app, favorites);
  register_main_shortcut(shortcut, [&app](const std::string& accelerator) {
    return shell::shortcut::set_main_shortcut(app, accelerator).kind;
  });
  (void)shell::favorite_shortcuts::sync_favorite_shortcuts(app, favorites);

  // Arguments arrive as bytes: read as text with U+FFFD for ill-formed pieces.
  const auto words = links::request::arguments_as_text(inputs.args);
  if (auto request = links::request::parse_link_request(words)) {
    links::handle_link_request(app, std::move(*request), links::request::request_length(words));
  }

  finish_links(app);
  return {};
}

}  // namespace dicewick::app
