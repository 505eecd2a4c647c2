/*
 * Turns manifest bytes into an error, an empty optional for no offer, or one filled update. The
 * general shape is checked first, then the version, and the platform's entry last, so flaws in an
 * entry are not reported when its version is not newer.
 */
#include "updates/check/update_manifest.hpp"

#include "base/json.hpp"
#include "updates/check/https_url.hpp"
#include "updates/check/semver.hpp"

namespace dicewick::updates {

using platform::AvailableUpdate;

namespace {

// A missing key and a value of another type give the same error.
Result<std::string> string_at(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return make_error(std::string("the manifest has no text `") + key + "`");
  return it->get<std::string>();
}

}  // namespace

Result<std::optional<AvailableUpdate>> read_update_manifest(std::string_view bytes, std::string_view running_version,
                                                            std::string_view platform) {
  auto parsed = parse_json_strict(bytes, RepeatedKeys::Refuse);
  if (!parsed) return make_error("the manifest is not JSON: " + parsed.error().message);
  const Json& manifest = parsed.value();
  if (!manifest.is_object()) return make_error("the manifest is not an object");
  auto version = string_at(manifest, "version");
  if (!version) return version.error();
  auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object()) return make_error("the manifest has no platforms");

  // A version that does not parse also ends here, since is_newer_version answers false for it.
  // With "1.0.2" running, offers of "1.0.2" and "1.0.1" both give the empty optional, which is a
  // success and not an error.
  if (!is_newer_version(version.value(), running_version)) return std::optional<AvailableUpdate>();
  auto entry = platforms->find(std::string(platform));
  if (entry == platforms->end()) return std::optional<AvailableUpdate>();
  if (!entry->is_object()) return make_error("the manifest's platform entry is not an object");
  auto url = string_at(*entry, "url");
  if (!url) return url.error();
  auto signature = string_at(*entry, "signature");
  if (!signature) return signature.error();
  if (!is_https_url(url.value())) return make_error("the package address is not https");
  return std::optional<AvailableUpdate>(
      AvailableUpdate{std::move(version).value(), std::move(url).value(), std::move(signature).value(), {}});
}

}  // namespace dicewick::updates
