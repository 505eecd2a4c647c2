#pragma once
// Which kind of build this is. Fixed when the program is built
// (DICEWICK_BUILD_ENVIRONMENT); nothing at run time changes it.

namespace dicewick::app {

enum class BuildEnvironment { Production, Sandbox };

inline constexpr BuildEnvironment kBuildEnvironment =
    DICEWICK_ENV_PRODUCTION ? BuildEnvironment::Production : BuildEnvironment::Sandbox;

inline constexpr const char* environment_name(BuildEnvironment environment) {
  return environment == BuildEnvironment::Production ? "production" : "sandbox";
}

}  // namespace dicewick::app
