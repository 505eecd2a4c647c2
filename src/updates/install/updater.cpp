/*
 * Checks a manifest for a newer version and installs a signed package over the program file. The
 * key chosen during the check travels inside the offer, so the install verifies against that same
 * key.
 */
#include "updates/install/updater.hpp"

#include "updates/check/minisign.hpp"
#include "updates/install/program_file.hpp"
#include "updates/install/restart.hpp"

namespace dicewick::updates {

PosixUpdater::PosixUpdater(std::shared_ptr<UpdateTransport> transport, std::string registered_key,
                           UpdaterOptions options)
    : transport_(std::move(transport)), registered_key_(std::move(registered_key)), options_(std::move(options)) {}

Result<std::optional<platform::AvailableUpdate>> PosixUpdater::check(const platform::UpdateRequest& request) {
  std::string body;
  const TransferLimits limits{request.time_limit, options_.manifest_max_bytes};
  auto fetched = transport_->get(request.endpoint, limits, [&body](std::string_view piece) -> Status {
    body.append(piece);
    return {};
  });
  if (!fetched) return fetched.error();
  auto offered = read_update_manifest(body, options_.running_version, options_.platform);
  if (offered.ok() && offered.value()) {
    // A key named by the request wins; an empty one falls back to the registered key.
    offered.value()->public_key = request.public_key.empty() ? registered_key_ : request.public_key;
  }
  return offered;
}

Status PosixUpdater::download_and_install(const platform::AvailableUpdate& update) {
  // Everything that needs no download is checked first; the address is the
  // transport's to refuse, before it sends anything.
  auto key = parse_public_key_base64(update.public_key.empty() ? registered_key_ : update.public_key);
  if (!key) return key.error();
  auto signature = parse_signature_base64(update.signature);
  if (!signature) return signature.error();
  if (options_.program_path.empty()) return make_error("the program file is unknown");

  // From here on, each early return destroys file, which deletes the partial download and leaves
  // the program untouched.
  auto file = ReplacementFile::create_beside(options_.program_path);
  if (!file) return file.error();
  auto downloaded = transport_->get(update.url, options_.package_limits,
                                    [&file](std::string_view piece) { return file.value().append(piece); });
  if (!downloaded) return downloaded;
  // Verification works on what the file holds, not on the pieces as they arrived, because the file
  // is what commit() moves into place.
  auto bytes = file.value().read_back();
  if (!bytes) return bytes.error();
  // The offered version is passed in so that a valid signature for another version is not enough.
  if (auto verified = verify_package(key.value(), signature.value(), bytes.value(), update.version); !verified) {
    return verified;
  }
  return file.value().commit();
}

Status PosixUpdater::restart_now() { return restart_program(); }

}  // namespace dicewick::updates
