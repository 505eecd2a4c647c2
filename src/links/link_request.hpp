#pragma once
#include <string>

namespace dicewick::links {

// The link error codes, in their declared order.
enum class LinkError {
  TooLong,
  NotDicewick,
  UnknownAction,
  BadCharacter,
  ForbiddenPart,
  ExtraSegments,
  Missing,
  BadEncoding,
  ControlCharacter,
  NotAnExpression,
  UnknownFavorite,
  UnknownArguments,
};

struct LinkRequest {
  enum class Kind { Open, Roll, Favorite, Invalid };
  Kind kind = Kind::Open;
  std::string text;  // the expression (Roll) or the name (Favorite)
  LinkError error = LinkError::TooLong;  // Invalid only
};

}  // namespace dicewick::links
