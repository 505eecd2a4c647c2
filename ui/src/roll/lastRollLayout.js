// Texts and widths of the last-roll card. Widths are fixed from what the dice could show, so the
// card keeps its size while the dice roll and when the numbers appear.
import { dieState } from './resultTexts.js'

export const minusSign = '\u2212'

export function signedNumber(n) {
  return n < 0 ? `${minusSign}${-n}` : String(n)
}

export function dieValueText(die) {
  return die.sign === -1 ? `${minusSign}${die.value}` : String(die.value)
}

export function chipMinWidth(die) {
  const chars = String(die.faces).length + (die.sign === -1 ? 1 : 0)
  return `max(23px, calc(${chars}ch + 10px))`
}

// What the card shows of one die: its text, label, class and style. A chip depends only on the
// die's faces, value, sign and whether it counts, so each is made once and shared by every roll
// (and by every render of one roll: the card patches no style or class that did not change).
const chips = new Map()

function newChip(die) {
  return Object.freeze({
    text: dieValueText(die),
    label: `${die.value}, ${dieState(die)}`,
    className: !die.kept ? 'die-chip is-dropped' : 'die-chip',
    style: Object.freeze({ minWidth: chipMinWidth(die) }),
  })
}

export function chipOf(die) {
  const { faces, value } = die
  // Dice have at most 100 faces; any other shape is made afresh.
  if (!(faces >= 1 && faces <= 128 && value >= 0 && value <= faces && Number.isInteger(value) && Number.isInteger(faces))) {
    return newChip(die)
  }
  const key = (((value << 8) | faces) << 2) | (die.sign === -1 ? 2 : 0) | (die.kept ? 1 : 0)
  let chip = chips.get(key)
  if (chip === undefined) {
    chip = newChip(die)
    chips.set(key, chip)
  }
  return chip
}

export const showsModifier = (result) => result.modifier !== 0 || result.dice.length === 0

export function modifierText(modifier) {
  return `${modifier < 0 ? minusSign : '+'} ${Math.abs(modifier)}`
}

// The highest and lowest totals the kept dice could give.
export function totalRange(result) {
  let highest = result.modifier
  let lowest = result.modifier
  for (const die of result.dice) {
    if (!die.kept) continue
    if (die.sign === -1) {
      highest -= 1
      lowest -= die.faces
    } else {
      highest += die.faces
      lowest += 1
    }
  }
  return { highest, lowest }
}

export const longTotalChars = 5

export function totalChars(result) {
  const { highest, lowest } = totalRange(result)
  return Math.max(signedNumber(highest).length, signedNumber(lowest).length)
}

export function totalLayout(result) {
  const chars = totalChars(result)
  return { minWidth: `max(${chars}ch, 58px)`, long: chars > longTotalChars }
}
