import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { useBuilderStore } from './builder.js'
import { notationMessages } from '../dice/notation.js'
import { rejects, useFakeBridge } from '../../tests/fakeBridge.js'

let fake
let builder

beforeEach(() => {
  setActivePinia(createPinia())
  fake = useFakeBridge()
  builder = useBuilderStore()
})
afterEach(() => fake.restore())

describe('the builder text and mode', () => {
  it.each([
    ['2d20', 'normal'],
    ['1d20kh1', 'normal'],
    ['1d20+1d4', 'normal'],
    ['', 'normal'],
    ['1d20-2', 'advantage'],
    ['d20', 'advantage'],
  ])('setText %j while in advantage leaves the mode %s', (text, mode) => {
    builder.setText('1d20')
    builder.setMode('advantage')
    builder.setText(text)
    expect(builder.mode).toBe(mode)
    expect(builder.text).toBe(text)
  })

  it.each([
    ['1d20+3', 'advantage', 'advantage'],
    ['1d20+3', 'disadvantage', 'disadvantage'],
    ['1d6', 'advantage', 'normal'],
    ['1d20+3', 'sideways', 'normal'],
    ['not dice', 'advantage', 'normal'],
  ])('setMode on %j to %s gives %s', (text, wanted, mode) => {
    builder.setText(text)
    builder.setMode(wanted)
    expect(builder.mode).toBe(mode)
  })

  it('always accepts the normal mode', () => {
    builder.setText('1d20')
    builder.setMode('disadvantage')
    builder.setMode('normal')
    expect(builder.mode).toBe('normal')
  })

  it('edits the text through the notation engine and clears the last message', () => {
    builder.setText('2d6+3')
    builder.error = 'old message'
    builder.addDie(8)
    expect([builder.text, builder.error]).toEqual(['2d6+1d8+3', ''])
    builder.stepDie(6, -1)
    builder.stepModifier(-1)
    expect(builder.text).toBe('1d6+1d8+2')
    expect(builder.summary).toEqual({
      valid: true,
      quantities: [{ faces: 6, count: 1 }, { faces: 8, count: 1 }],
      modifier: 2,
      modeAllowed: false,
    })
  })

  it('shows a refused edit as a message and keeps the text and mode', () => {
    builder.setText('1d20+100000000')
    builder.setMode('advantage')
    builder.stepModifier(1)
    expect(builder.text).toBe('1d20+100000000')
    expect(builder.mode).toBe('advantage')
    expect(builder.error).toBe(notationMessages.modifier_too_large)
    builder.setText('100d6')
    builder.addDie(6)
    expect([builder.text, builder.error]).toEqual(['100d6', notationMessages.too_many_dice])
  })

  it('clears the text, label, message and mode but not the editing state', () => {
    builder.startEdit({ id: 'f1', name: 'Stealth', expression: '1d20+7', mode: 'advantage' })
    builder.label = 'sneaking'
    builder.error = 'x'
    builder.clear()
    expect(builder.$state).toMatchObject({ text: '', label: '', error: '', mode: 'normal', editingId: 'f1' })
  })
})

describe('editing and adding favourites', () => {
  it('starts editing with the favourite expression and mode', () => {
    builder.label = 'old'
    builder.error = 'old'
    builder.startEdit({ id: 'f1', name: 'Stealth', expression: '1d20+7', mode: 'advantage' })
    expect(builder.$state).toMatchObject({ text: '1d20+7', mode: 'advantage', label: '', error: '', editingId: 'f1' })
  })

  it('starts adding from a clean builder and hands the way back out once', () => {
    builder.startEdit({ id: 'f1', name: 'x', expression: '2d6', mode: 'normal' })
    builder.addReturn = 'cancelled'
    builder.startAdd()
    expect(builder.$state).toMatchObject({ text: '', editingId: null, adding: true, addReturn: null })
    builder.addReturn = { saved: 'f9' }
    expect(builder.takeAddReturn()).toEqual({ saved: 'f9' })
    expect(builder.takeAddReturn()).toBeNull()
    builder.reset()
    expect(builder.$state).toMatchObject({ adding: false, editingId: null, text: '' })
  })

  it.each([
    ['an add', (b) => b.startAdd(), { saved: 'f9' }],
    ['an edit', (b) => b.startEdit({ id: 'f1', name: 'x', expression: '2d6', mode: 'normal' }), null],
  ])('finishing %s resets the builder and leaves the outcome only of an add', (_, begin, left) => {
    begin(builder)
    builder.finishFavorite({ saved: 'f9' })
    expect(builder.$state).toMatchObject({ adding: false, editingId: null, text: '' })
    expect(builder.takeAddReturn()).toEqual(left)
  })
})

describe('the last custom roll', () => {
  const action = { name: 'Sneak', expression: ' 1d20+7 ', mode: 'advantage', damage: '1d6' }

  it('remembers the roll and stores it', async () => {
    await builder.rememberCustom(action)
    const roll = { name: 'Sneak', expression: ' 1d20+7 ', mode: 'advantage' }
    expect(builder.lastCustom).toEqual(roll)
    expect(fake.callsOf('save_last_custom').map((c) => c.args)).toEqual([{ roll }])
  })

  it('keeps the roll for this run when storing it fails', async () => {
    fake.answer('save_last_custom', rejects('disk full'))
    await expect(builder.rememberCustom(action)).resolves.toBeUndefined()
    expect(builder.lastCustom.expression).toBe(' 1d20+7 ')
  })

  it('is filled from the stored state', () => {
    builder.hydrateLastCustom({ name: '', expression: '2d6', mode: 'normal' })
    expect(builder.lastCustom).toEqual({ name: '', expression: '2d6', mode: 'normal' })
    builder.hydrateLastCustom(null)
    expect(builder.lastCustom).toBeNull()
  })
})
