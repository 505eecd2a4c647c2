#include "updates/update_registration.hpp"

#include <cstdlib>

#include "manifest/manifest.hpp"
#include "platform/posix/curl_update_transport.hpp"
#include "platform/posix/program_file.hpp"
#include "updates/update_state.hpp"

namespace dicewick::updates {

namespace {

[[maybe_unused]] constexpr const char* kUnservedTestEndpoint = "https://127.0.0.1:9/updates/latest.json";

[[maybe_unused]] std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Test builds only: the end-to-end tests point the updater at a server on
// 127.0.0.1 with a certificate authority and a signing key made for the
// test. Without one, a test build checks an address on this machine that
// nobody serves, so tests never reach the real update server. A release
// build has no such switch.
void apply_test_seams([[maybe_unused]] shell::updates::UpdaterConfig& config,
                      [[maybe_unused]] platform::posix::CurlTransportOptions& transport) {
#if DICEWICK_TEST_SEAMS
  config.endpoint = environment_value("DICEWICK_TEST_UPDATE_ENDPOINT").value_or(kUnservedTestEndpoint);
  if (auto pubkey = environment_value("DICEWICK_TEST_UPDATE_PUBKEY")) config.pubkey = *pubkey;
  transport.ca_file = environment_value("DICEWICK_TEST_UPDATE_CA");
#endif
}

}  // namespace

std::shared_ptr<UpdateSource> make_endpoint_source(shell::updates::UpdaterConfig config) {
  platform::posix::CurlTransportOptions transport_options;
  transport_options.user_agent = "Dicewick/" + std::string(manifest::kVersion);
  apply_test_seams(config, transport_options);
  UpdaterOptions options;
  options.running_version = std::string(manifest::kVersion);
  // Found now, while the path still names this program; an install replaces
  // the file under it.
  auto program = platform::posix::running_program_path();
  if (program) options.program_path = program.value();
  auto updater = std::make_shared<Updater>(
      std::make_shared<platform::posix::CurlUpdateTransport>(std::move(transport_options)), config.pubkey,
      std::move(options));
  return std::make_shared<EndpointUpdateSource>(std::move(updater), std::move(config));
}

void register_update_state(App& app, bool production, shell::updates::UpdaterConfig config) {
  auto state = std::make_shared<UpdateState>();
  if (production) state->source = make_endpoint_source(std::move(config));
  app.states.manage(state, "UpdateState");
}

}  // namespace dicewick::updates
