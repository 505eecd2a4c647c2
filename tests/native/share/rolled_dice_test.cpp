/*
 * Checks how a roll is read from JSON into RolledDice, either as an object with named fields or as
 * an array of label, expression, mode and values in that order. Only the shape and the number
 * ranges matter here; whether the values fit the expression is not asked.
 */
#include "share/rolled_dice.hpp"

#include <gtest/gtest.h>

namespace dicewick::share {
namespace {

TEST(RolledDiceReader, ReadsAnObjectOrAnArray) {
  // The total of 99 in the object has no counterpart here: an unknown key is ignored rather than
  // refused.
  const RolledDice expected{"Hit", "1d20", persist::RollMode::Advantage, {3, 17}};
  EXPECT_EQ(read_rolled_dice(Json::parse(R"({"label":"Hit","expression":"1d20","mode":"advantage",
      "values":[3,17],"total":99})"))
                .value(),
            expected);
  EXPECT_EQ(read_rolled_dice(Json::parse(R"(["Hit","1d20","advantage",[3,17]])")).value(), expected);
  EXPECT_EQ(
      read_rolled_dice(Json::parse(R"({"label":"","expression":"5","mode":"normal","values":[]})")).value().values,
      std::vector<std::uint32_t>{});
}

// All of these texts are well-formed JSON, so the refusal comes from the reader and not from the
// parser. Unlike an object, an array may not carry anything extra.
TEST(RolledDiceReader, RefusesWrongShapes) {
  for (const char* text : {
           R"({"expression":"1d20","mode":"normal","values":[1]})",
           R"({"label":null,"expression":"1d20","mode":"normal","values":[1]})",
           R"({"label":1,"expression":"1d20","mode":"normal","values":[1]})",
           R"({"label":"","expression":"1d20","mode":"sideways","values":[1]})",
           R"({"label":"","expression":"1d20","mode":"normal","values":[-1]})",
           R"({"label":"","expression":"1d20","mode":"normal","values":[1.0]})",
           R"({"label":"","expression":"1d20","mode":"normal","values":[4294967296]})",
           R"({"label":"","expression":"1d20","mode":"normal","values":"1"})",
           R"(["","1d20","normal"])",
           R"(["","1d20","normal",[1],1])",
           R"("1d20")",
       }) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_rolled_dice(Json::parse(text)).ok());
  }
  // 4294967295 is the largest 32-bit value and must survive unchanged; one more, in the list
  // above, must be refused and not wrap round to 0.
  EXPECT_EQ(read_rolled_dice(Json::parse(R"(["","1d20","normal",[4294967295]])")).value().values[0], 4294967295u);
}

}  // namespace
}  // namespace dicewick::share
