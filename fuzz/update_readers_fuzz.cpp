// Feeds arbitrary bytes to the readers of what the update server sends: the
// manifest, minisign signatures and keys, and versions. Besides crashes and
// sanitizer reports it checks that an offered update is newer and comes
// from an https address, and that version order is consistent.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "updates/check/https_url.hpp"
#include "updates/check/minisign.hpp"
#include "updates/check/semver.hpp"
#include "updates/check/update_manifest.hpp"

namespace {

using namespace dicewick::updates;

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  if (auto offered = read_update_manifest(bytes, "1.0.1"); offered.ok() && offered.value()) {
    require(is_newer_version(offered.value()->version, "1.0.1"), "an offer is newer");
    require(dicewick::updates::is_https_url(offered.value()->url), "an offer has an https address");
  }

  (void)parse_public_key_file(bytes);
  (void)parse_public_key_base64(bytes);
  if (auto signature = parse_signature_file(bytes); signature.ok()) {
    (void)signed_version(signature.value().trusted_comment);
  }
  (void)parse_signature_base64(bytes);

  // Splits the input in two versions: the order must be antisymmetric.
  const std::size_t half = size / 2;
  const auto a = parse_semver(bytes.substr(0, half));
  const auto b = parse_semver(bytes.substr(half));
  if (a && b) require(compare_semver(*a, *b) == -compare_semver(*b, *a), "version order is antisymmetric");
  if (a) require(compare_semver(*a, *a) == 0, "a version equals itself");
  return 0;
}
