#pragma once
// Helpers for the update tests: running the real minisign and openssl tools
// (no shell), a scratch folder, base64 encoding, files.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "persist/persist_fixture.hpp"

namespace updates_test {

namespace fs = std::filesystem;

// Runs a program with these arguments, stdin from /dev/null, output to
// /dev/null; true when it exits with 0.
inline bool run_tool(const std::vector<std::string>& argv) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    freopen("/dev/null", "r", stdin);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The persist tests' file helpers.
using persist_test::read_bytes;
inline std::string read_file(const fs::path& path) { return read_bytes(path); }
inline void write_file(const fs::path& path, const std::string& bytes) { persist_test::write_bytes(path, bytes); }

inline std::string base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "dicewick-updates-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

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
    std::vector<std::string> argv = {"minisign", "-S", "-s", secret_file_.string(), "-t", trusted_comment,
                                     "-x", signature.string(), "-m", file.string()};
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
    return run_tool({"minisign", "-V", "-q", "-p", public_file_.string(), "-x", signature.string(), "-m",
                     file.string()});
  }

 private:
  fs::path public_file_;
  fs::path secret_file_;
  bool made_ = false;
};

}  // namespace updates_test
