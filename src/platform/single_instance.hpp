#pragma once
#include <functional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace dicewick::platform {

enum class InstanceRole { Primary, Secondary };

using SecondInstanceHandler = std::function<void(std::vector<std::string> args, std::string working_folder)>;

// One running instance per user session. The primary keeps listening and
// hands every later start's arguments to `on_second` on the main thread; a
// secondary has forwarded its own and should end with code 0.
class SingleInstance {
 public:
  virtual ~SingleInstance() = default;
  virtual Result<InstanceRole> acquire(const std::vector<std::string>& args, const std::string& working_folder,
                                       SecondInstanceHandler on_second) = 0;
};

}  // namespace dicewick::platform
