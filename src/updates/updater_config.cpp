#include "updates/updater_config.hpp"

#include "base/json_fields.hpp"

namespace dicewick::updates {

// The maker's update server and the minisign public key (Ed25519) that update
// packages are signed with, as one base64 text of the key file.
const std::string_view kCompiledUpdaterConfig =
    R"({"endpoint":"https://dicewick.app/updates/latest.json","pubkey":")"
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQkJCMUYwRjYxMDZEQkEwRApSV1FOdW0wUTl2Q3h1NHZiakNvZlptNG52ZVhO"
    "N0RwOERib2lnUGZNN05hanNnR3Q2eklCaDlueQo="
    R"("})";

Result<UpdaterConfig> parse_updater_config(std::string_view text) {
  // A repeated key is refused, not silently resolved to its last value.
  auto parsed = parse_json_strict(text, RepeatedKeys::RefuseAtTop);
  if (!parsed) {
    if (parsed.error().message.starts_with("duplicate field")) return parsed.error();
    return make_error("not a JSON text");
  }
  const Json& value = parsed.value();
  if (!value.is_object()) return make_error("not a JSON object");

  UpdaterConfig config;
  auto endpoint = field_of(value, "endpoint").string();
  if (!endpoint) return endpoint.error();
  config.endpoint = std::move(endpoint).value();
  auto pubkey = field_of(value, "pubkey").string();
  if (!pubkey) return pubkey.error();
  config.pubkey = std::move(pubkey).value();
  if (value.contains("override")) {
    auto override_endpoint = field_of(value, "override").string();
    if (!override_endpoint) return override_endpoint.error();
    config.override_endpoint = std::move(override_endpoint).value();
  }
  return config;
}

Result<UpdaterConfig> load_updater_config() { return parse_updater_config(kCompiledUpdaterConfig); }

}  // namespace dicewick::updates
