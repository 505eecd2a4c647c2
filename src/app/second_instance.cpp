#include "app/second_instance.hpp"

#include "links/link_handling.hpp"
#include "links/link_request.hpp"
#include "shell/popover/window.hpp"

namespace dicewick::app {

void on_second_instance(App& app, const std::vector<std::string>& args, const std::string& /*working_folder*/) {
  // The forwarded arguments are bytes like our own: the same conversion to text.
  const std::vector<std::string> raw(args.empty() ? args.begin() : args.begin() + 1, args.end());
  const auto words = links::request::arguments_as_text(raw);
  if (auto request = links::request::parse_link_request(words)) {
    links::handle_link_request(app, std::move(*request), links::request::request_length(words));
  } else {
    (void)shell::popover::show_popover_window(app);
  }
}

}  // namespace dicewick::app
