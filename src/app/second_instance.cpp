#include "app/second_instance.hpp"

#include "app/hooks.hpp"
#include "shell/popover_window.hpp"
#include "text/utf8.hpp"

namespace dicewick::app {

void on_second_instance(App& app, const std::vector<std::string>& args, const std::string& /*working_folder*/) {
  std::vector<std::string> words;
  std::size_t length = 0;
  for (std::size_t i = 1; i < args.size(); ++i) {
    words.push_back(text::repair_utf8(args[i]));
    length += words.back().size();
  }
  if (auto request = links::parse_link_request(words)) {
    links::handle_link_request(app, std::move(*request), length);
  } else {
    (void)shell::popover::show_popover_window(app);
  }
}

}  // namespace dicewick::app
