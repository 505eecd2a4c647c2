// The process entry: the GTK desktop's framework builder handed to start-up.
#include "app/run.hpp"
#include "platform/gtk/gtk_desktop.hpp"

int main(int argc, char** argv) {
  auto options = dicewick::platform::gtk::parse_options(argc, argv);
  auto args = options.args;
  auto builder = dicewick::platform::gtk::make_framework_builder(std::move(options));
  return dicewick::run(*builder, args);
}
