#pragma once
// Sharing at start-up and at the end: the sharing state registered with its
// worker, and the worker told to stop on the final exit event.
#include <string>

#include "runtime/app.hpp"

namespace dicewick::share {

// The secret store's service name: the application's identifier, with
// ".sandbox" after it in a sandbox build.
std::string secret_service_name(bool sandbox);

// Builds the secret store for `service`, reads the stored display name,
// builds the poster and registers `Sharing` with its worker "dicewick-share".
void start_sharing(App& app, const std::string& service);
// Tells the sharing worker to stop, when `Sharing` is registered; does not
// wait for it.
void stop_sharing_worker(App& app);

}  // namespace dicewick::share
