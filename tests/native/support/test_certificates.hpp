#pragma once
// A certificate authority made at test time and a server certificate from it
// (make_test_ca.sh), in a folder of their own removed with the object.
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.hpp"

namespace dicewick::testing {

// Subject alternative names as make_test_ca.sh takes them.
inline const std::vector<std::string> kDiscordHosts = {"DNS:discord.com", "DNS:discordapp.com"};
inline const std::vector<std::string> kLoopbackAddress = {"IP:127.0.0.1"};

struct TestCertificates {
  TempFolder folder{"dicewick-test-ca"};
  std::string ca_file;
  std::string cert_file;
  std::string key_file;
  // Empty paths when openssl failed.
  static std::shared_ptr<TestCertificates> make(const std::vector<std::string>& names = kDiscordHosts);
};

}  // namespace dicewick::testing
