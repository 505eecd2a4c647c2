/*
 * Uses the session's stored handler as the mark that a primary exists: a set one is called and
 * makes this start secondary, an empty one is replaced by the caller's.
 */
#include "platform/fake/fake_single_instance.hpp"

namespace dicewick::platform::fake {

Result<InstanceRole> FakeSingleInstance::acquire(const std::vector<std::string>& args,
                                                 const std::string& working_folder, SecondInstanceHandler on_second) {
  if (session_.failure) return make_error(*session_.failure);
  if (session_.primary) {
    session_.primary(args, working_folder);
    return InstanceRole::Secondary;
  }
  session_.primary = std::move(on_second);
  return InstanceRole::Primary;
}

}  // namespace dicewick::platform::fake
