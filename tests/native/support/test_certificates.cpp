/*
 * Has a shell script write the certificates into a fresh folder, and fills in the paths only when
 * it succeeds.
 */
#include "support/test_certificates.hpp"

#include "support/run_tool.hpp"

namespace dicewick::testing {

std::shared_ptr<TestCertificates> TestCertificates::make(const std::vector<std::string>& names) {
  auto made = std::make_shared<TestCertificates>();
  // The script takes the output folder first and then each name as an argument of its own.
  std::vector<std::string> argv = {"sh", DICEWICK_TEST_CA_SCRIPT, made->folder.path().string()};
  argv.insert(argv.end(), names.begin(), names.end());
  if (run_tool(argv)) {
    made->ca_file = (made->folder / "ca.pem").string();
    made->cert_file = (made->folder / "server.pem").string();
    made->key_file = (made->folder / "server.key").string();
  }
  return made;
}

}  // namespace dicewick::testing
