import { describe, it, expect } from 'vitest'
import { cutToLength } from './cut.js'

describe('cutToLength', () => {
  it.each([
    ['Longsword', 36, 'Longsword'],
    ['abcdef', 3, 'abc'],
    ['', 5, ''],
    // Characters outside the basic plane count once and are never halved.
    ['🎲🎲🎲', 2, '🎲🎲'],
    ['ab🎲c', 3, 'ab🎲'],
    ['a'.repeat(35) + '🐉x', 36, 'a'.repeat(35) + '🐉'],
    ['é'.normalize('NFD') + 'x', 1, 'e'],
  ])('%j cut to %i is %j', (text, length, expected) => {
    expect(cutToLength(text, length)).toBe(expected)
  })
})
