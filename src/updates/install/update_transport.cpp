#include "updates/install/update_transport.hpp"

namespace dicewick::updates {

std::string status_failure_text(long status) {
  return "Download request failed with status: " + std::to_string(status);
}

}  // namespace dicewick::updates
