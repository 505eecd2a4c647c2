import { describe, it, expect } from 'vitest'
import { favoritePageCount, favoritePageOf, favoriteKeyHint } from './paging.js'

describe('favourite paging', () => {
  it.each([
    [0, 1],
    [1, 1],
    [5, 1],
    [6, 2],
    [10, 2],
    [11, 3],
  ])('%i favourites make %i pages', (n, pages) => {
    expect(favoritePageCount(n)).toBe(pages)
  })

  it.each([
    [0, 0, 1],
    [4, 0, 5],
    [5, 1, 1],
    [9, 1, 5],
    [12, 2, 3],
  ])('index %i is on page %i with key %i', (index, page, key) => {
    expect(favoritePageOf(index)).toBe(page)
    expect(favoriteKeyHint(index)).toBe(key)
    expect(favoriteKeyHint(index % 5)).toBe(key)
  })
})
