/*
 * Connects sharing to the application: at start it gathers the secret store, the saved name and
 * the poster into a registered `Sharing`, and at exit it signals that object's worker.
 */
#include "share/start.hpp"

#include "persist/data_dir.hpp"
#include "persist/settings_file.hpp"
#include "share/chat_message.hpp"
#include "share/sharing.hpp"

namespace dicewick::share {

namespace {

// Only a settings file of the current version counts; nothing is migrated,
// set aside or written.
std::string stored_display_name(App& app) {
  auto folder = persist::data_dir(app);
  if (!folder) return {};
  std::optional<persist::Settings> settings;
  {
    std::lock_guard lock(persist::persist_lock(app));
    settings = persist::read_current_settings(folder.value());
  }
  // Without a folder, readable settings or a saved name the result is an empty name, so start-up
  // goes on regardless.
  if (!settings || !settings->discord_name) return {};
  return clean_stored_display_name(*settings->discord_name);
}

}  // namespace

std::string secret_service_name(bool sandbox) {
  return std::string(persist::kAppIdentifier) + (sandbox ? ".sandbox" : "");
}

void start_sharing(App& app, const std::string& service) {
  auto store = app.desktop.secret_store(service);
  std::string name = stored_display_name(app);
  auto poster = std::make_shared<HttpWebhookPoster>(app.desktop.https_client());
  auto sharing = start_sharing(
      ShareServices{std::move(store), std::move(poster), std::make_shared<platform::SteadyClock>()}, std::move(name));
  // Registered last, when it is complete; the worker may already be running but finds an empty
  // queue and waits.
  app.states.manage<Sharing>(std::move(sharing), "Sharing");
}

void stop_sharing_worker(App& app) {
  // Nothing is registered if exit comes before start_sharing. The join is left to the destructor
  // of `Sharing`.
  if (auto* sharing = app.states.try_get<Sharing>()) stop_share_worker(sharing->core());
}

}  // namespace dicewick::share
