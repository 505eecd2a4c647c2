/*
 * Words the error for a main command that returned without answering.
 */
#include "channel/command_table.hpp"

namespace dicewick::channel {

std::string no_answer_text(const std::string& name) { return "Command " + name + " gave no answer"; }

}  // namespace dicewick::channel
