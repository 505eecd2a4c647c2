/*
 * Turns a manifest at an https endpoint into an offered update, and an offered update into a
 * replaced program file. The two calls share only what the constructor stored: the Update that
 * check returns carries the address, signature and version that download_and_install works from.
 * Each error returns at once, so a later step can rely on the earlier ones.
 */
#include "updates/updater.hpp"

#include "platform/posix/program_file.hpp"
#include "updates/minisign.hpp"

namespace dicewick::updates {

Updater::Updater(std::shared_ptr<platform::UpdateTransport> transport, std::string public_key, UpdaterOptions options)
    : transport_(std::move(transport)), public_key_(std::move(public_key)), options_(std::move(options)) {}

Result<std::optional<Update>> Updater::check(const std::string& endpoint, std::chrono::milliseconds time_limit) {
  if (!platform::is_https_url(endpoint)) return make_error("the update endpoint is not https");
  std::string body;
  const platform::TransferLimits limits{time_limit, options_.manifest_max_bytes};
  // The pieces are joined in memory, so manifest_max_bytes (64 KiB by default) is handed to the
  // transport as the bound.
  auto fetched = transport_->get(endpoint, limits, [&body](std::string_view piece) -> Status {
    body.append(piece);
    return {};
  });
  if (!fetched) return fetched.error();
  return read_update_manifest(body, options_.running_version, options_.platform);
}

Status Updater::download_and_install(const Update& update) {
  // Everything that needs no download is checked first.
  auto key = parse_public_key_base64(public_key_);
  if (!key) return key.error();
  auto signature = parse_signature_base64(update.signature);
  if (!signature) return signature.error();
  if (!platform::is_https_url(update.url)) return make_error("the package address is not https");
  if (options_.program_path.empty()) return make_error("the program file is unknown");

  // Created before the transfer, so a failure here costs no download.
  auto file = platform::posix::ReplacementFile::create_beside(options_.program_path);
  if (!file) return file.error();
  auto downloaded = transport_->get(update.url, options_.package_limits,
                                    [&file](std::string_view piece) { return file.value().append(piece); });
  if (!downloaded) return downloaded;
  auto bytes = file.value().read_back();
  if (!bytes) return bytes.error();
  // Checks the bytes read back from the file, not the pieces as they arrived, because the file is
  // what commit installs.
  if (auto verified = verify_package(key.value(), signature.value(), bytes.value(), update.version); !verified) {
    return verified;
  }
  return file.value().commit();
}

}  // namespace dicewick::updates
