#include "shell/updater_config.hpp"

#include <set>

#include "core/json.hpp"

namespace dicewick::shell::updates {

// The maker's update server and the minisign public key (Ed25519) that update
// packages are signed with, as one base64 text of the key file.
const std::string_view kCompiledUpdaterConfig =
    R"({"endpoint":"https://dicewick.app/updates/latest.json","pubkey":")"
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQkJCMUYwRjYxMDZEQkEwRApSV1FOdW0wUTl2Q3h1NHZiakNvZlptNG52ZVhO"
    "N0RwOERib2lnUGZNN05hanNnR3Q2eklCaDlueQo="
    R"("})";

namespace {

Result<std::string> string_member(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return make_error(std::string("missing field `") + key + "`");
  if (!it->is_string()) return make_error(std::string("invalid type for `") + key + "`, expected a string");
  return it->get<std::string>();
}

}  // namespace

Result<UpdaterConfig> parse_updater_config(std::string_view text) {
  // The JSON reader keeps the last of a repeated key; a repeated top-level
  // key must be refused, so the keys are watched while parsing.
  std::set<std::string> seen;
  std::string repeated;
  Json::parser_callback_t watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (depth == 1 && event == Json::parse_event_t::key && parsed.is_string()) {
      if (!seen.insert(parsed.get<std::string>()).second && repeated.empty()) repeated = parsed.get<std::string>();
    }
    return true;
  };
  Json value = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  if (value.is_discarded()) return make_error("not a JSON text");
  if (!value.is_object()) return make_error("not a JSON object");
  if (!repeated.empty()) return make_error("duplicate field `" + repeated + "`");

  UpdaterConfig config;
  auto endpoint = string_member(value, "endpoint");
  if (!endpoint) return endpoint.error();
  config.endpoint = std::move(endpoint).value();
  auto pubkey = string_member(value, "pubkey");
  if (!pubkey) return pubkey.error();
  config.pubkey = std::move(pubkey).value();
  if (value.contains("override")) {
    auto override_endpoint = string_member(value, "override");
    if (!override_endpoint) return override_endpoint.error();
    config.override_endpoint = std::move(override_endpoint).value();
  }
  return config;
}

Result<UpdaterConfig> load_updater_config() { return parse_updater_config(kCompiledUpdaterConfig); }

}  // namespace dicewick::shell::updates
