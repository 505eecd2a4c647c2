#include "share/commands.hpp"

#include "persist/data_dir.hpp"
#include "persist/settings_file.hpp"
#include "platform/call_args.hpp"
#include "share/chat_message.hpp"
#include "share/operations.hpp"

namespace dicewick::share {

namespace {

using channel::answer_of;
using channel::respond;
using channel::Runs;
using channel::with_arg;
using platform::Answer;
using platform::Call;

ShareCore& core_of(App& app) { return app.states.get<Sharing>().core(); }

Json status_json(const DiscordStatus& status) {
  Json answer = Json::object();
  answer["saved"] = status.saved;
  answer["sharing"] = status.sharing;
  answer["name"] = status.name;
  return answer;
}

// The name is stored first; only then does the sharing state take it, and
// the two locks are never held together.
Answer save_name(App& app, const std::string& given) {
  auto cleaned = sanitize_display_name(given);
  if (!cleaned) return Answer::error(kInvalid);
  auto folder = persist::data_dir(app);
  if (!folder) return Answer::error(kStoreFailed);
  Status saved;
  {
    std::lock_guard lock(persist::persist_lock(app));
    saved = persist::update_settings(folder.value(), [&](persist::Settings& settings) {
      if (cleaned->empty()) settings.discord_name.reset();
      else settings.discord_name = *cleaned;
    });
  }
  if (!saved) return Answer::error(kStoreFailed);
  set_display_name(core_of(app), *cleaned);
  return Answer::json(Json(*cleaned));
}

// The roll argument, read again from the request's text where there is one:
// the channel's reader keeps the last of a repeated key, and a shared roll
// with a repeated key is refused.
Result<RolledDice> roll_argument(const Call& call) {
  auto value = platform::required_value(call, "roll");
  if (!value) return value.error();
  if (call.args_text) {
    auto strict = parse_json_strict(*call.args_text, RepeatedKeys::Refuse);
    if (!strict) return make_error(platform::invalid_args_text(call.name, "roll", strict.error().message));
  }
  auto roll = read_rolled_dice(value.value());
  if (!roll) return make_error(platform::invalid_args_text(call.name, "roll", roll.error().message));
  return roll;
}

void share_roll_command(App& app, Call& call) {
  auto roll = roll_argument(call);
  if (!roll) return respond(call, Answer::error(roll.error().message));
  auto responder = call.responder;
  ShareReply reply(
      [responder](ShareOutcome outcome) { responder->resolve(Answer::json(Json(share_outcome_word(outcome)))); });
  try {
    share_roll(core_of(app), roll.value(), std::move(reply));
  } catch (const std::exception&) {
    // A roll that could not be queued (out of memory) counts as failed; an
    // answer already given stays.
    responder->resolve(Answer::json(Json(share_outcome_word(ShareOutcome::Failed))));
  }
}

void send_test_command(App& app, Call& call) {
  TestOutcome outcome = TestOutcome::Failed;
  try {
    outcome = send_discord_test(core_of(app));
  } catch (const std::exception&) {
    outcome = TestOutcome::Failed;
  }
  respond(call, Answer::json(Json(test_outcome_word(outcome))));
}

}  // namespace

void register_commands(CommandTable& table) {
  // Every command that asks the secret store runs as a task: a keyring that
  // is slow to answer must not hold the main loop (the tray icon, the page).
  table.add("discord_status", Runs::Task,
            [](App& app, Call& call) { respond(call, Answer::json(status_json(discord_status(core_of(app))))); });
  table.add("save_discord_webhook", Runs::Task, [](App& app, Call& call) {
    with_arg(call, platform::required_string(call, "link"),
             [&](const std::string& link) { return answer_of(save_discord_webhook(core_of(app), link)); });
  });
  table.add("remove_discord_webhook", Runs::Task,
            [](App& app, Call& call) { respond(call, answer_of(remove_discord_webhook(core_of(app)))); });
  table.add("set_sharing", Runs::Task, [](App& app, Call& call) {
    with_arg(call, platform::required_bool(call, "on"),
             [&](bool on) { return Answer::json(Json(set_sharing(core_of(app), on))); });
  });
  table.add("save_discord_name", Runs::Main, [](App& app, Call& call) {
    with_arg(call, platform::required_string(call, "name"),
             [&](const std::string& name) { return save_name(app, name); });
  });
  table.add("send_discord_test", Runs::Task, send_test_command);
  table.add("share_roll", Runs::Task, share_roll_command);
}

}  // namespace dicewick::share
