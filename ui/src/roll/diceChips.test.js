import { describe, it, expect } from 'vitest'
import { drawChips } from './diceChips.js'
import { chipOf } from './lastRollLayout.js'

const die = (value, { faces = 6, sign = 1, kept = true } = {}) => ({ faces, value, sign, kept })

// What a group shows: per span its attributes (in any order) and text.
const shownIn = (group) =>
  [...group.children].map((span) => ({
    tag: span.tagName,
    attributes: Object.fromEntries(span.getAttributeNames().sort().map((n) => [n, span.getAttribute(n)])),
    text: span.textContent,
    nodes: span.childNodes.length,
  }))

function drawnFresh(dice, hidden) {
  const group = document.createElement('div')
  group.setAttribute('data-v-card', '')
  drawChips(group, dice.map(chipOf), hidden)
  return shownIn(group)
}

// The card's markup: a chip for each die, a placeholder of the same width while the dice roll.
function expected(dice, hidden) {
  return dice.map((d) => {
    const width = `min-width: max(23px, calc(${String(d.faces).length + (d.sign === -1 ? 1 : 0)}ch + 10px));`
    if (hidden) {
      return { tag: 'SPAN', attributes: { 'aria-hidden': 'true', class: 'die-chip is-placeholder', 'data-v-card': '', style: width }, text: '', nodes: 0 }
    }
    const state = !d.kept ? 'dropped' : d.sign === -1 ? 'subtracted' : 'kept'
    return {
      tag: 'SPAN',
      attributes: {
        'aria-label': `${d.value}, ${state}`,
        class: d.kept ? 'die-chip' : 'die-chip is-dropped',
        'data-v-card': '',
        role: 'img',
        style: width,
      },
      text: `${d.sign === -1 ? '\u2212' : ''}${d.value}`,
      nodes: 1,
    }
  })
}

describe('the dice chips', () => {
  it('draws each die with its text, label, class and width, and placeholders while hidden', () => {
    const dice = [die(3, { faces: 20, kept: false }), die(9, { faces: 20 }), die(4, { sign: -1 })]
    expect(drawnFresh(dice, false)).toEqual(expected(dice, false))
    expect(drawnFresh(dice, true)).toEqual(expected(dice, true))
  })

  // Whatever was drawn before, the group ends as a fresh drawing of the newest roll.
  const rolls = [
    [[die(1), die(2), die(3)], false],
    [[die(1), die(5), die(3), die(6), die(2, { kept: false })], false],
    [[die(1, { kept: false }), die(5), die(3, { faces: 8 }), die(6, { sign: -1 })], false],
    [[die(4), die(4)], true],
    [[die(4), die(4), die(1, { faces: 100 })], false],
    [[die(12, { faces: 20, sign: -1 })], false],
    [[die(12, { faces: 20, sign: -1 }), die(7, { faces: 8 })], true],
    [[die(12, { faces: 20, sign: -1 }), die(7, { faces: 8 })], false],
  ]
  it('patches the spans already there into the same chips, roll after roll', () => {
    const group = document.createElement('div')
    group.setAttribute('data-v-card', '')
    drawChips(group, [die(6), die(6)].map(chipOf), false)
    const first = group.firstChild
    for (const [dice, hidden] of rolls) {
      drawChips(group, dice.map(chipOf), hidden)
      expect(shownIn(group)).toEqual(expected(dice, hidden))
    }
    expect(group.firstChild).toBe(first)
  })

  it('gives every die of one shape the same chip', () => {
    expect(chipOf(die(5))).toBe(chipOf(die(5)))
    expect(chipOf(die(5))).not.toBe(chipOf(die(5, { kept: false })))
    expect(chipOf(die(5))).not.toBe(chipOf(die(5, { sign: -1 })))
    expect(chipOf(die(5))).not.toBe(chipOf(die(5, { faces: 8 })))
  })
})
