import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { useFavoritesStore } from './favorites.js'
import { rejects, useFakeBridge } from '../../tests/fakeBridge.js'

let fake
let store
const saves = () => fake.callsOf('save_favorites').map((c) => c.args.favorites)
const settle = () => new Promise((resolve) => setTimeout(resolve, 0))

const sword = { id: 'a', name: 'Longsword', expression: '1d20+5', mode: 'normal', damage: '1d8+3' }
const stealth = { id: 'b', name: 'Stealth', expression: '1d20+7', mode: 'advantage' }
const fireball = { id: 'c', name: 'Fireball', expression: '8d6', mode: 'normal', shortcut: 'Control+Alt+F' }

beforeEach(() => {
  setActivePinia(createPinia())
  fake = useFakeBridge()
  store = useFavoritesStore()
  store.hydrate([sword, stealth, fireball])
})
afterEach(() => fake.restore())

describe('saving the favourites', () => {
  it('gathers changes made during a save into one more save of the latest list', async () => {
    fake.hold('save_favorites')
    const first = store.remove('a')
    store.update('b', { name: 'Sneak', expression: '1d20+9', mode: 'normal' })
    const third = store.move('c', 0)
    expect(saves()).toEqual([[stealth, fireball]])

    fake.held('save_favorites')[0].resolve([])
    await settle()
    const latest = [fireball, { id: 'b', name: 'Sneak', expression: '1d20+9', mode: 'normal' }]
    expect(saves()).toEqual([[stealth, fireball], latest])

    const released = []
    first.then(() => released.push('first'))
    third.then(() => released.push('third'))
    await settle()
    expect(released).toEqual([]) // waiting callers are released only after the extra turn
    fake.held('save_favorites')[0].resolve([])
    await Promise.all([first, third])
    expect(released).toEqual(['first', 'third'])
    expect(saves()).toHaveLength(2)
  })

  it('starts a new save for a change after the last one ended', async () => {
    await store.remove('a')
    await store.remove('b')
    expect(saves()).toEqual([[stealth, fireball], [fireball]])
  })

  it('keeps a change whose save failed, and clears the flag with the next good save', async () => {
    fake.answerOnce('save_favorites', rejects('disk full'))
    await store.remove('a')
    expect(store.saveFailed).toBe(true)
    expect(store.items).toEqual([stealth, fireball])
    await store.move('b', 5)
    expect(store.saveFailed).toBe(false)
    expect(saves().at(-1)).toEqual([fireball, stealth])
  })

  it('sends a copy of the list as it stood when the save started', async () => {
    fake.hold('save_favorites')
    store.remove('a')
    store.items[0].name = 'changed afterwards'
    expect(saves()[0][0].name).toBe('Stealth')
    fake.held('save_favorites')[0].resolve([])
    fake.answer('save_favorites', [])
    await store.persist()
  })

  it.each([
    [['b', 'c'], ['b', 'c']],
    [[], []],
    [null, ['old']],
    [['b', 3], ['old']],
    ['b', ['old']],
    [{ ids: ['b'] }, ['old']],
  ])('takes the answer %j as unavailable %j, and clears the failure either way', async (answer, expected) => {
    store.hydrate(store.items, ['old'])
    store.saveFailed = true
    fake.answer('save_favorites', answer)
    await store.persist()
    expect(store.unavailable).toEqual(expected)
    expect(store.saveFailed).toBe(false)
  })
})

describe('changing the favourites', () => {
  it('adds a copy with a fresh random id and answers the stored record', async () => {
    fake.hold('save_favorites')
    const given = { id: 'mine', name: 'Heal', expression: '2d4+2', mode: 'normal', critical: '4d4+2' }
    const stored = store.add(given)
    expect(stored.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/)
    expect(stored).toEqual({ ...given, id: stored.id })
    expect(store.items.at(-1)).toEqual(stored)
    expect(given.id).toBe('mine')
    expect(store.add(given).id).not.toBe(stored.id)
    expect(saves()).toHaveLength(1)
  })

  it('replaces a favourite whole on update, keeping its id', async () => {
    await store.update('a', { id: 'z', name: 'Greatsword', expression: '1d20+6', mode: 'normal' })
    expect(store.items[0]).toEqual({ id: 'a', name: 'Greatsword', expression: '1d20+6', mode: 'normal' })
    expect('damage' in store.items[0]).toBe(false)
  })

  it.each([
    ['update', (s) => s.update('nope', { name: 'x', expression: '1d4', mode: 'normal' })],
    ['move', (s) => s.move('nope', 0)],
  ])('does nothing on %s of an unknown id', async (_, change) => {
    await change(store)
    expect(store.items).toEqual([sword, stealth, fireball])
    expect(saves()).toEqual([])
  })

  it.each([
    ['c', -3, ['c', 'a', 'b']],
    ['a', 99, ['b', 'c', 'a']],
    ['a', 2, ['b', 'c', 'a']],
    ['c', 1, ['a', 'c', 'b']],
    ['b', 1, ['a', 'b', 'c']],
    ['a', 1.7, ['b', 'a', 'c']],
  ])('moves %s to index %d: %j', async (id, index, order) => {
    await store.move(id, index)
    expect(store.items.map((f) => f.id)).toEqual(order)
    expect(saves()).toHaveLength(1)
  })

  it('drops a removed favourite and saves the rest', async () => {
    await store.remove('b')
    expect(saves()).toEqual([[sword, fireball]])
  })
})

describe('filling the store', () => {
  it('replaces the items and the unavailable ids, which default to none', () => {
    store.hydrate([fireball], ['c'])
    expect(store.items).toEqual([fireball])
    expect(store.unavailable).toEqual(['c'])
    store.hydrate([sword])
    expect(store.unavailable).toEqual([])
  })

  it('takes only lists of texts as unavailable ids', () => {
    store.replaceUnavailable(['a'])
    store.replaceUnavailable([1])
    store.replaceUnavailable(null)
    expect(store.unavailable).toEqual(['a'])
  })
})
