#pragma once
// minisign public keys and signatures (Ed25519), checked with OpenSSL.
// A signature file is four lines: an untrusted comment, the signature
// ("Ed" over the file itself, or "ED" over its BLAKE2b-512 hash) with the
// signer's key id, a trusted comment, and a global signature over the
// signature and the trusted comment together.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace dicewick::updates {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> public_key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the signature is over the BLAKE2b-512 hash
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// A public-key file: its comment line and its key line.
Result<MinisignKey> parse_public_key_file(std::string_view text);
// The same file given as one base64 text, as the compiled configuration keeps it.
Result<MinisignKey> parse_public_key_base64(std::string_view text);

Result<MinisignSignature> parse_signature_file(std::string_view text);
Result<MinisignSignature> parse_signature_base64(std::string_view text);

// The key ids match, the signature verifies over `message` and the global
// signature over the trusted comment.
Status verify_signature(const MinisignKey& key, const MinisignSignature& signature, std::string_view message);

// The value of the trusted comment's one "version:" field; nothing when it
// has none or more than one. Fields are separated by blanks or tabs.
std::optional<std::string> signed_version(std::string_view trusted_comment);

// An update package: verify_signature, and the trusted comment names exactly
// `version`, so an older package cannot be offered as a newer one.
Status verify_package(const MinisignKey& key, const MinisignSignature& signature, std::string_view package,
                      std::string_view version);

}  // namespace dicewick::updates
