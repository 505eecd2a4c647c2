#pragma once
// Helpers for the update tests: minisign keys and signatures made with the
// real tool, base64 encoding.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/files.hpp"
#include "support/run_tool.hpp"

namespace updates_test {

namespace fs = std::filesystem;
using dicewick::testing::read_file;
using dicewick::testing::run_tool;
using dicewick::testing::write_file;

inline std::string base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// A minisign key pair made with the real tool, and signatures made with it.
class SigningKey {
 public:
  explicit SigningKey(const fs::path& folder, const std::string& name = "key")
      : public_file_(folder / (name + ".pub")), secret_file_(folder / (name + ".key")) {
    made_ = run_tool({"minisign", "-G", "-W", "-f", "-p", public_file_.string(), "-s", secret_file_.string()});
  }
  bool made() const { return made_; }

  // The public-key file as one base64 text, as the compiled configuration has it.
  std::string public_key_base64() const { return base64(read_file(public_file_)); }

  // The signature file of `file`, with this trusted comment; legacy signs
  // the file itself ("Ed") instead of its hash ("ED").
  std::string sign(const fs::path& file, const std::string& trusted_comment, bool legacy = false) const {
    const fs::path signature = file.string() + ".minisig";
    std::vector<std::string> argv = {
        "minisign",         "-S", "-s",         secret_file_.string(), "-t", trusted_comment, "-x",
        signature.string(), "-m", file.string()};
    if (legacy) argv.insert(argv.begin() + 2, "-l");
    if (!run_tool(argv)) return {};
    return read_file(signature);
  }
  std::string sign_base64(const fs::path& file, const std::string& trusted_comment, bool legacy = false) const {
    return base64(sign(file, trusted_comment, legacy));
  }

  // Whether the real tool accepts this signature file for `file`.
  bool minisign_verifies(const fs::path& file, const std::string& signature_file) const {
    const fs::path signature = file.string() + ".check.minisig";
    write_file(signature, signature_file);
    return run_tool(
        {"minisign", "-V", "-q", "-p", public_file_.string(), "-x", signature.string(), "-m", file.string()});
  }

 private:
  fs::path public_file_;
  fs::path secret_file_;
  bool made_ = false;
};

}  // namespace updates_test
