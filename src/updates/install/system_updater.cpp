#include "updates/install/system_updater.hpp"

#include <cstdlib>

#include "updates/install/curl_update_transport.hpp"
#include "updates/install/program_file.hpp"
#include "updates/install/updater.hpp"

#ifndef DICEWICK_TEST_SEAMS
#define DICEWICK_TEST_SEAMS 0
#endif

namespace dicewick::updates {

std::unique_ptr<platform::Updater> make_system_updater(const platform::Context& context, std::string public_key) {
  CurlTransportOptions transport;
  transport.user_agent = context.identity.product_name + "/" + context.identity.version;
#if DICEWICK_TEST_SEAMS
  if (const char* ca = std::getenv("DICEWICK_TEST_UPDATE_CA"); ca && *ca) transport.ca_file = ca;
#endif
  UpdaterOptions options;
  options.running_version = context.identity.version;
  // Found now, while the path still names this program; an install replaces
  // the file under it.
  if (auto program = running_program_path()) options.program_path = program.value();
  // Made only for the first instance: what a run that ended during an
  // install left beside the program goes now.
  if (!options.program_path.empty()) (void)remove_stale_replacements(options.program_path);
  return std::make_unique<PosixUpdater>(std::make_shared<CurlUpdateTransport>(std::move(transport)),
                                        std::move(public_key), std::move(options));
}

}  // namespace dicewick::updates
