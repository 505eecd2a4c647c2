#pragma once
// One running instance per FakeSession: the first acquire is the primary;
// later ones hand their arguments to the primary's handler and are secondary.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/single_instance.hpp"

namespace dicewick::platform::fake {

struct FakeSession {
  SecondInstanceHandler primary;  // empty while no instance runs
  std::optional<std::string> failure;
};

class FakeSingleInstance final : public SingleInstance {
 public:
  explicit FakeSingleInstance(FakeSession& session) : session_(session) {}
  Result<InstanceRole> acquire(const std::vector<std::string>& args, const std::string& working_folder,
                               SecondInstanceHandler on_second) override;

 private:
  FakeSession& session_;
};

}  // namespace dicewick::platform::fake
