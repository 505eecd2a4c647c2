// libFuzzer target: any bytes into the dice expression check. Traps when an
// accepted expression breaks the notation's limits.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "links/expression.hpp"
#include "require.hpp"

using namespace dicewick::links::expression;

using fuzz::require;

namespace {

// Compares with a fixed list, so 20 gives true while 0 and 7 match nothing and give false.
bool supported(std::uint64_t faces) {
  for (std::uint64_t f : {2, 3, 4, 6, 8, 10, 12, 20, 100}) {
    if (f == faces) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedExpression parsed = parse_dice_expression(text);
  if (!parsed.ok()) {
    // A refused expression must not hand out the terms read before the error.
    require(parsed.terms.empty());
    return 0;
  }
  require(!parsed.terms.empty() && parsed.terms.size() <= kMaxTerms);
  std::uint64_t dice = 0;
  for (const auto& term : parsed.terms) {
    if (const auto* number = std::get_if<NumberTerm>(&term)) {
      // The cast comes before the minus, because negating an unsigned limit would wrap to a huge
      // value.
      require(number->value >= -static_cast<std::int64_t>(kMaxNumber) &&
              number->value <= static_cast<std::int64_t>(kMaxNumber));
      continue;
    }
    const auto& die = std::get<DiceTerm>(term);
    require(supported(die.faces) && die.count >= 1 && die.count <= kMaxDice);
    dice += die.count;
    switch (die.rule) {
      case KeepDrop::KeepHighest:
      // Keeping may take every die, dropping must leave one: with two dice, n = 2 passes here and
      // traps under the drop rules.
      case KeepDrop::KeepLowest: require(die.n >= 1 && die.n <= die.count); break;
      case KeepDrop::DropHighest:
      case KeepDrop::DropLowest: require(die.n >= 1 && die.n < die.count); break;
      case KeepDrop::None: break;
    }
  }
  // The limit also binds the sum: two terms of kMaxDice dice each pass the check per term and trap
  // here.
  require(dice <= kMaxDice);
  return 0;
}
