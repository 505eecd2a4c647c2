#pragma once
// The chat message of a shared roll. The page's result is not taken on
// trust: the expression is parsed again, the values are checked die by die,
// the kept dice and the total worked out here. Characters that chat markdown
// would read in the label or the display name are neutralised. Pure
// functions, safe from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "links/expression.hpp"
#include "share/rolled_dice.hpp"

namespace dicewick::share {

inline constexpr std::size_t kMaxSharedValues = 101;
inline constexpr std::size_t kMaxLabelChars = 64;
inline constexpr std::size_t kMaxDisplayNameChars = 32;

// The message for `roll` with the display name in front, or nothing when the
// roll does not fit its expression (or the label or name is too long).
std::optional<std::string> build_chat_message(const RolledDice& roll, std::string_view display_name);

// One kept flag per value of a term with a keep or drop rule. Among equal
// values the earlier die is marked first.
std::vector<bool> select_kept_dice(const std::vector<std::uint32_t>& values, links::expression::KeepDrop rule,
                                   std::uint64_t n);
// The two kept flags of an advantage (higher kept) or disadvantage (lower
// kept) roll; on a tie the first die is kept.
std::array<bool, 2> select_advantage_die(std::uint32_t first, std::uint32_t second, bool advantage);

// The terms written canonically: "2d6kh1+3", "-1d4+5".
std::string render_expression(const std::vector<links::expression::ExpressionTerm>& terms);

// Controls become spaces, invisible characters go, and each of \ * _ ~ ` | < > # - [ ] ( ) : @ gets a
// backslash in front.
std::string escape_chat_markdown(std::string_view text);

// Invisible characters removed, controls made spaces, white space trimmed;
// nothing when more than 32 characters remain.
std::optional<std::string> sanitize_display_name(std::string_view name);
// The same cleaning for a name read from the settings file, cut to 32
// characters instead of refused.
std::string clean_stored_display_name(std::string_view name);

// A backslash before the "." of a leading "12." so chat shows no list.
std::string escape_list_marker(std::string_view text);

}  // namespace dicewick::share
