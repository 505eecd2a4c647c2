// Cutting a text to a number of characters, counted as code points, so that a character outside
// the basic plane (an emoji, a rare script) is never split into half a surrogate pair.
export function cutToLength(text, length) {
  const value = String(text)
  if (value.length <= length) return value
  let units = 0
  let count = 0
  for (const character of value) {
    if (count === length) break
    units += character.length
    count += 1
  }
  return value.slice(0, units)
}
