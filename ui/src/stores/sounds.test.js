import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { soundMessages, useSoundsStore } from './sounds.js'
import { soundPlayer } from '../sounds/index.js'
import { rejects, useFakeBridge } from '../../tests/fakeBridge.js'
import { chunk, id3, mp3, toneWav, wav, xing } from '../../tests/soundBytes.js'

let fake
let sounds
let player

const decoded = (seconds, label = 'decoded') => ({ buffer: { label }, seconds })
// A file as the file input gives it; `read` counts how often its bytes were read.
function fileOf(bytes, { size = bytes.length, unreadable = false } = {}) {
  const file = {
    size,
    reads: 0,
    async arrayBuffer() {
      file.reads++
      if (unreadable) throw new Error('NotReadableError')
      return bytes.slice().buffer
    },
  }
  return file
}
const flush = () => new Promise((resolve) => setTimeout(resolve, 0))

beforeEach(() => {
  setActivePinia(createPinia())
  fake = useFakeBridge()
  player = {
    preload: vi.spyOn(soundPlayer, 'preload').mockResolvedValue(undefined),
    decode: vi.spyOn(soundPlayer, 'decode').mockResolvedValue(decoded(2)),
    setCustom: vi.spyOn(soundPlayer, 'setCustom').mockImplementation(() => {}),
    stopAll: vi.spyOn(soundPlayer, 'stopAll').mockImplementation(() => {}),
    natural: vi.spyOn(soundPlayer, 'natural').mockImplementation(() => {}),
  }
  sounds = useSoundsStore()
})
afterEach(() => {
  fake.restore()
  vi.restoreAllMocks()
})

describe('switches', () => {
  it.each([
    [{ dice: false, naturalTwenty: true, naturalOne: false, customNaturalTwenty: true, customNaturalOne: false },
      [{ dice: false, naturalTwenty: true, naturalOne: false }, { twenty: true, one: false }]],
    [{ dice: 'yes', customNaturalOne: 1 }, [{ dice: true, naturalTwenty: true, naturalOne: true }, { twenty: false, one: false }]],
    [null, [{ dice: true, naturalTwenty: true, naturalOne: true }, { twenty: false, one: false }]],
  ])('hydrates from %j', (stored, [switches, custom]) => {
    sounds.hydrate(stored)
    expect([sounds.switches, sounds.custom]).toEqual([switches, custom])
    expect(fake.calls).toEqual([])
  })

  it('saves the three switches, and sets saveFailed while the last save failed', async () => {
    await sounds.setNatural('one', false)
    expect(fake.callsOf('save_sounds').map((c) => c.args)).toEqual([{ dice: true, naturalTwenty: true, naturalOne: false }])
    fake.answer('save_sounds', rejects('disk full'))
    await sounds.setNatural('twenty', false)
    expect(sounds.saveFailed).toBe(true)
    fake.answer('save_sounds', null)
    await sounds.setDice(false)
    expect([sounds.saveFailed, sounds.switches]).toEqual([false, { dice: false, naturalTwenty: false, naturalOne: false }])
  })

  it('preloads once, only with the dice switch on, and when the switch comes on', async () => {
    sounds.hydrate({ dice: false })
    sounds.preload()
    expect([sounds.preloaded, player.preload.mock.calls.length]).toEqual([false, 0])
    await sounds.setDice(true)
    sounds.preload()
    await flush()
    expect([sounds.preloaded, player.preload.mock.calls.length]).toEqual([true, 1])
  })

  it('plays a natural sound for the Play buttons whatever the switches say', () => {
    sounds.hydrate({ dice: false, naturalTwenty: false, naturalOne: false })
    sounds.play('one')
    expect([player.stopAll.mock.invocationCallOrder[0] < player.natural.mock.invocationCallOrder[0], player.natural.mock.calls])
      .toEqual([true, [['one']]])
  })
})

describe('stored custom sounds', () => {
  it('fetches each stored sound once, after the first preload, and gives it to the player', async () => {
    const bytes = Uint8Array.of(1, 2, 3)
    fake.answer('load_sound', () => bytes)
    player.decode.mockResolvedValue(decoded(2, 'stored'))
    sounds.hydrate({ customNaturalTwenty: true, customNaturalOne: true })
    expect(fake.callsOf('load_sound')).toEqual([])
    await sounds.preload()
    await sounds.loadCustom()
    sounds.hydrate({ customNaturalTwenty: true, customNaturalOne: true })
    await flush()
    expect(fake.callsOf('load_sound').map((c) => c.args)).toEqual([{ slot: 'natural-20' }, { slot: 'natural-1' }])
    expect(player.setCustom.mock.calls).toEqual([['twenty', { label: 'stored' }], ['one', { label: 'stored' }]])
    expect(sounds.loadedCustom).toEqual({ twenty: true, one: true })
  })

  it('fetches at hydration when the preload came first', async () => {
    await sounds.preload()
    sounds.hydrate({ customNaturalOne: true })
    await flush()
    expect(fake.callsOf('load_sound').map((c) => c.args)).toEqual([{ slot: 'natural-1' }])
  })

  it.each([
    ['a failed fetch', () => fake.answer('load_sound', rejects('No such sound.'))],
    ['no bytes', () => fake.answer('load_sound', () => new Uint8Array(0))],
    ['bytes that do not decode', () => player.decode.mockRejectedValue(new Error('EncodingError'))],
  ])('keeps the synthesised sound after %s and does not try again', async (_, arrange) => {
    arrange()
    sounds.hydrate({ customNaturalTwenty: true })
    await sounds.preload()
    await sounds.loadCustom()
    expect([fake.callsOf('load_sound').length, player.setCustom.mock.calls, sounds.message]).toEqual([1, [], ''])
  })

  it.each([
    ['dice sounds off, nothing preloaded', { dice: false, customNaturalTwenty: true }, false],
    ['the preload still fetching', { dice: true, customNaturalTwenty: true }, true],
  ])('Play fetches a stored sound first, once, and then plays it: %s', async (_, stored, preloading) => {
    fake.hold('load_sound')
    player.natural.mockImplementation((kind) => player.sounded.push([kind, player.custom[kind]]))
    player.setCustom.mockImplementation((kind, buffer) => (player.custom[kind] = buffer))
    Object.assign(player, { sounded: [], custom: {} })
    player.decode.mockResolvedValue(decoded(2, 'stored'))
    sounds.hydrate(stored)
    if (preloading) sounds.preload()
    const playing = sounds.play('twenty')
    await flush()
    expect(player.sounded).toEqual([])
    fake.held('load_sound')[0].resolve(Uint8Array.of(1, 2))
    await playing
    await sounds.play('twenty')
    expect(fake.callsOf('load_sound').map((c) => c.args)).toEqual([{ slot: 'natural-20' }])
    expect(player.sounded).toEqual([['twenty', { label: 'stored' }], ['twenty', { label: 'stored' }]])
  })

  it('does not bring back a stored sound over one removed while it was being fetched', async () => {
    fake.hold('load_sound')
    sounds.hydrate({ customNaturalTwenty: true })
    const loading = sounds.preload()
    await flush()
    await sounds.useDefault('twenty')
    fake.held('load_sound')[0].resolve(Uint8Array.of(9))
    await loading
    expect(player.setCustom.mock.calls).toEqual([['twenty', null]])
  })
})

describe('choosing a sound', () => {
  const small = toneWav({ seconds: 0.5 })
  const cases = [
    ['2 MiB + 1 byte, before reading it', fileOf(small, { size: 2_097_153 }), soundMessages.tooLarge, { reads: 0, decoded: 0 }],
    ['a file that cannot be read', fileOf(small, { unreadable: true }), soundMessages.unplayable, { reads: 1, decoded: 0 }],
    ['a 61 s MP3 by its Xing header, before decoding', fileOf(mp3({ tag: id3(20), after: xing(2336) })), soundMessages.tooLong,
      { reads: 1, decoded: 0 }],
    ['a WAV without fmt, 61 s by its decoded length', fileOf(wav(chunk('data', [0, 0, 0, 0]))), soundMessages.tooLong,
      { reads: 1, decoded: 1, seconds: 61 }],
    ['a file that cannot be decoded', fileOf(new TextEncoder().encode('not a sound')), soundMessages.unplayable,
      { reads: 1, decoded: 1, decodeFails: true }],
    ['a failed save', fileOf(small), soundMessages.saveFailed, { reads: 1, decoded: 1, saveFails: true }],
  ]
  it.each(cases)('refuses %s', async (_, file, text, { reads, decoded: decodes, seconds = 2, decodeFails, saveFails }) => {
    sounds.message = 'an old problem'
    if (decodeFails) player.decode.mockRejectedValue(new Error('EncodingError'))
    else player.decode.mockResolvedValue(decoded(seconds))
    if (saveFails) fake.answer('save_sound', rejects('The file is too large.'))
    expect(await sounds.chooseSound('twenty', file)).toBe(false)
    expect([sounds.message, file.reads, player.decode.mock.calls.length]).toEqual([text, reads, decodes])
    expect([player.setCustom.mock.calls, sounds.custom.twenty, sounds.loadedCustom.twenty]).toEqual([[], false, false])
    if (!saveFails) expect(fake.callsOf('save_sound')).toEqual([])
  })

  it('stores the file as read and gives the player the shortened sound', async () => {
    const tenSeconds = toneWav({ seconds: 10 })
    player.decode.mockResolvedValue({ buffer: { label: 'first 5 s' }, seconds: 10 })
    sounds.message = 'an old problem'
    expect(await sounds.chooseSound('one', fileOf(tenSeconds))).toBe(true)
    const [call] = fake.callsOf('save_sound')
    expect([call.headers, Array.from(call.args).length, call.args[0]]).toEqual([{ slot: 'natural-1' }, tenSeconds.length, 0x52])
    expect(player.setCustom.mock.calls).toEqual([['one', { label: 'first 5 s' }]])
    expect([sounds.custom, sounds.loadedCustom, sounds.message]).toEqual([{ twenty: false, one: true }, { twenty: false, one: true }, ''])
  })

  it('takes a file of exactly 2 MiB', async () => {
    expect(await sounds.chooseSound('twenty', fileOf(toneWav({ seconds: 0.1 }), { size: 2_097_152 }))).toBe(true)
  })

  it('goes back to the default sound, or says why it could not', async () => {
    sounds.hydrate({ customNaturalTwenty: true })
    fake.answer('remove_sound', rejects('Permission denied'))
    expect(await sounds.useDefault('twenty')).toBe(false)
    expect([sounds.message, sounds.custom.twenty, player.setCustom.mock.calls]).toEqual([soundMessages.removeFailed, true, []])
    fake.answer('remove_sound', null)
    expect(await sounds.useDefault('twenty')).toBe(true)
    expect(fake.callsOf('remove_sound').map((c) => c.args)).toEqual([{ slot: 'natural-20' }, { slot: 'natural-20' }])
    expect([sounds.message, sounds.custom.twenty, sounds.loadedCustom.twenty, player.setCustom.mock.calls])
      .toEqual(['', false, false, [['twenty', null]]])
  })
})
