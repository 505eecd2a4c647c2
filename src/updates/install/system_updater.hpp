#pragma once
// The updater service of the real program: libcurl to the update server,
// replacing this program's own file. The entry point hands it to the GTK
// desktop, which makes it once it knows it is the first instance.
#include <memory>
#include <string>

#include "platform/context.hpp"
#include "platform/updater.hpp"

namespace dicewick::updates {

// Test builds may trust a certificate authority of the test's own
// (DICEWICK_TEST_UPDATE_CA); a release build always uses the system's.
std::unique_ptr<platform::Updater> make_system_updater(const platform::Context& context, std::string public_key);

}  // namespace dicewick::updates
