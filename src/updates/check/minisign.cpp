/*
 * Reads minisign key and signature texts into fixed-size records and checks packages against them
 * with OpenSSL. The base64 forms unwrap one layer and pass the result to the file parsers, which
 * check line counts and decoded sizes before copying bytes. verify_package runs verify_signature
 * first and reads the version from the trusted comment only afterwards, because that comment
 * proves nothing until the global signature has verified. The functions share no state, and each
 * failure comes back as an error or an empty optional.
 */
#include "updates/check/minisign.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "updates/check/base64.hpp"

namespace dicewick::updates {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

// The lines of a small text file; one final line break is allowed.
std::vector<std::string_view> lines_of(std::string_view text) {
  // Without this a closing line break would add an empty last line and the parsers' exact line
  // counts would fail. A second closing break still does that, and a carriage return stays part of
  // its line.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find('\n', start);
    lines.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return lines;
    start = at + 1;
  }
}

// Reads N bytes with no check of its own, so `from` must hold at least N; the parsers test the
// decoded size before they call it.
template <std::size_t N>
void copy_bytes(std::string_view from, std::array<std::uint8_t, N>& to) {
  std::copy_n(reinterpret_cast<const std::uint8_t*>(from.data()), N, to.begin());
}

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// The message is passed whole in one call, since Ed25519 in OpenSSL has no update step. The digest
// argument stays null because the algorithm fixes its own hash.
bool ed25519_verifies(const std::array<std::uint8_t, 32>& public_key, const std::array<std::uint8_t, 64>& signature,
                      std::string_view message) {
  std::unique_ptr<EVP_PKEY, PkeyFree> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!key || !ctx) return false;
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // Only 1 means verified; 0 and negative results are both failures, so the value must not be used
  // as a plain truth value.
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

// Gives the 64 raw bytes, not hex, because they become the message that a prehashed signature is
// checked over.
std::optional<std::string> blake2b512(std::string_view message) {
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  std::string digest(64, '\0');
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_blake2b512(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), message.data(), message.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) != 1 || length != 64) {
    return std::nullopt;
  }
  return digest;
}

}  // namespace

Result<MinisignKey> parse_public_key_file(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix)) return make_error("not a minisign public key");
  auto raw = decode_base64(lines[1]);
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key, which the offsets 0, 2
  // and 10 below rely on.
  if (!raw || raw->size() != 42) return make_error("not a minisign public key");
  if (raw->compare(0, 2, "Ed") != 0) return make_error("not an Ed25519 public key");
  MinisignKey key;
  copy_bytes(std::string_view(*raw).substr(2, 8), key.key_id);
  copy_bytes(std::string_view(*raw).substr(10, 32), key.public_key);
  return key;
}

Result<MinisignKey> parse_public_key_base64(std::string_view text) {
  auto file = decode_base64(text);
  if (!file) return make_error("not a minisign public key");
  return parse_public_key_file(*file);
}

Result<MinisignSignature> parse_signature_file(std::string_view text) {
  const auto lines = lines_of(text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return make_error("not a minisign signature");
  }
  auto raw = decode_base64(lines[1]);
  auto global = decode_base64(lines[3]);
  // The signature line holds 2 + 8 + 64 = 74 bytes; the global signature is 64 bytes with no
  // algorithm or key id in front.
  if (!raw || raw->size() != 74 || !global || global->size() != 64) return make_error("not a minisign signature");
  MinisignSignature signature;
  const std::string_view algorithm = std::string_view(*raw).substr(0, 2);
  if (algorithm == "ED") {
    signature.prehashed = true;
  } else if (algorithm != "Ed") {
    return make_error("unknown signature algorithm");
  }
  copy_bytes(std::string_view(*raw).substr(2, 8), signature.key_id);
  copy_bytes(std::string_view(*raw).substr(10, 64), signature.signature);
  // Stored without its prefix, as the global signature covers only the text after it.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  copy_bytes(std::string_view(*global), signature.global_signature);
  return signature;
}

Result<MinisignSignature> parse_signature_base64(std::string_view text) {
  auto file = decode_base64(text);
  if (!file) return make_error("not a minisign signature");
  return parse_signature_file(*file);
}

Status verify_signature(const MinisignKey& key, const MinisignSignature& signature, std::string_view message) {
  // Gives a clearer message for a wrong key; the proof itself comes from the two Ed25519 checks
  // below.
  if (signature.key_id != key.key_id) return make_error("signed with another key");
  std::optional<std::string> digest;
  if (signature.prehashed) {
    digest = blake2b512(message);
    if (!digest) return make_error("cannot hash the package");
    // `message` now views the bytes of `digest`, which is declared outside this block so that it
    // outlives the check.
    message = *digest;
  }
  if (!ed25519_verifies(key.public_key, signature.signature, message)) return make_error("signature does not verify");
  // The signed bytes are the 64 signature bytes followed directly by the comment. This ties the
  // comment to one signature, so a comment taken from another package's file does not verify.
  std::string signed_comment(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
  signed_comment += signature.trusted_comment;
  if (!ed25519_verifies(key.public_key, signature.global_signature, signed_comment)) {
    return make_error("trusted comment signature does not verify");
  }
  return {};
}

// Walks the fields from left to right: "timestamp:1", a tab and "version:1.2.0" give "1.2.0".
// Separators in a row make empty fields, which match nothing, and a bare "version:" gives an empty
// string, not nothing.
std::optional<std::string> signed_version(std::string_view trusted_comment) {
  constexpr std::string_view kField = "version:";
  std::optional<std::string> found;
  std::size_t at = 0;
  while (at < trusted_comment.size()) {
    const std::size_t end = trusted_comment.find_first_of(" \t", at);
    const std::string_view field = trusted_comment.substr(at, end == std::string_view::npos ? end : end - at);
    if (field.starts_with(kField)) {
      if (found) return std::nullopt;
      found = std::string(field.substr(kField.size()));
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return found;
}

Status verify_package(const MinisignKey& key, const MinisignSignature& signature, std::string_view package,
                      std::string_view version) {
  if (auto verified = verify_signature(key, signature, package); !verified) return verified;
  const auto named = signed_version(signature.trusted_comment);
  if (!named) return make_error("the signature names no version");
  // Compared as text, not by version order: "1.2.0+a" does not match "1.2.0", although
  // compare_semver ranks them equal.
  if (*named != version) return make_error("the signature is for version " + *named);
  return {};
}

}  // namespace dicewick::updates
