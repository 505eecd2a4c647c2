import { afterEach, beforeEach, describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { useAppearanceStore } from './appearance.js'
import { rejects, useFakeBridge } from '../../tests/fakeBridge.js'
import { fileOf, fixture } from '../../tests/imageBytes.js'

let fake
let appearance

const JPEG = Uint8Array.of(0xff, 0xd8, 0xff, 0xdb, 1, 2, 3)
const JPEG_URL = 'data:image/jpeg;base64,/9j/2wECAw=='
const OLD = Uint8Array.of(0xff, 0xd8, 0xff, 0xe0)
const OLD_URL = 'data:image/jpeg;base64,/9j/4A=='

const steps = (encoded = JPEG) => ({
  decode: async (file, width, height) => ({ width, height, close() {} }),
  encode: async () => encoded,
})
const photo = () => fileOf(fixture('drawing-500x300.png'), 'tray.png', 'image/png')

beforeEach(() => {
  setActivePinia(createPinia())
  fake = useFakeBridge()
  appearance = useAppearanceStore()
})
afterEach(() => fake.restore())

describe('colours', () => {
  it('shows a preview over the choice until previews are cleared', () => {
    appearance.hydrate({ diceColor: 'ruby', trayColor: '#ABCDEF', trayImage: false })
    expect([appearance.diceHex, appearance.trayHex]).toEqual(['#d0364c', '#abcdef'])
    appearance.previewDiceColor('gold')
    appearance.previewTrayColor('wood')
    expect([appearance.diceHex, appearance.trayHex]).toEqual(['#e0b23a', '#5a3a22'])
    appearance.clearPreviews()
    expect([appearance.diceHex, appearance.trayHex]).toEqual(['#d0364c', '#abcdef'])
    expect(fake.calls).toEqual([])
  })

  it.each([
    [{ diceColor: 'onyx', trayColor: 'wine', trayImage: true }, ['onyx', 'wine', true]],
    [{ diceColor: '', trayImage: 'yes' }, ['copper', 'dark-felt', false]],
    [{}, ['copper', 'dark-felt', false]],
    [null, ['copper', 'dark-felt', false]],
  ])('hydrates from %j', (stored, [dice, tray, image]) => {
    appearance.hydrate(stored)
    expect([appearance.diceColor, appearance.trayColor, appearance.hasTrayImage]).toEqual([dice, tray, image])
  })

  it('warns about dice that are hard to see, but not over a tray image', () => {
    appearance.setDiceColor('onyx')
    expect(appearance.hardToSee).toBe(true)
    appearance.trayImageUrl = OLD_URL
    expect(appearance.hardToSee).toBe(false)
    appearance.trayImageUrl = null
    appearance.previewTrayColor('black')
    expect(appearance.hardToSee).toBe(false)
  })

  it('saves both chosen colours when one changes, and drops its preview', async () => {
    appearance.hydrate({ diceColor: 'bone', trayColor: 'slate' })
    appearance.previewDiceColor('gold')
    appearance.previewTrayColor('black')
    await appearance.setDiceColor('#112233')
    expect(appearance.dicePreview).toBeNull()
    expect(appearance.trayPreview).toBe('black')
    await appearance.setTrayColor('wood')
    expect(fake.callsOf('save_appearance').map((c) => c.args)).toEqual([
      { diceColor: '#112233', trayColor: 'slate' },
      { diceColor: '#112233', trayColor: 'wood' },
    ])
  })

  it('keeps a colour whose save failed and clears the flag on the next good save', async () => {
    fake.answerOnce('save_appearance', rejects('not a color'))
    await appearance.setTrayColor('teal-felt')
    expect([appearance.trayColor, appearance.saveFailed]).toEqual(['teal-felt', true])
    await appearance.setDiceColor('gold')
    expect(appearance.saveFailed).toBe(false)
  })
})

describe('the stored tray image', () => {
  it.each([
    ['an image', OLD, OLD_URL],
    ['no bytes', new Uint8Array(0), null],
    ['a failure', rejects('no folder'), null],
  ])('loads %s', async (_, answer, url) => {
    appearance.hydrate({ trayImage: true })
    fake.answer('load_tray_image', answer)
    await appearance.loadTrayImage()
    expect(appearance.trayImageUrl).toBe(url)
  })

  it('is not asked for when none is stored', async () => {
    await appearance.loadTrayImage()
    expect(fake.calls).toEqual([])
  })

  it.each([
    ['removed', (a) => a.removeTrayImage(), null],
    ['replaced', (a) => a.chooseTrayImage(photo(), steps()), JPEG_URL],
  ])('does not come back from a slow load after the user %s it', async (_, change, url) => {
    appearance.hydrate({ trayImage: true })
    fake.hold('load_tray_image')
    const loading = appearance.loadTrayImage()
    await change(appearance)
    fake.held('load_tray_image')[0].resolve(OLD)
    await loading
    expect(appearance.trayImageUrl).toBe(url)
  })
})

describe('choosing a tray image', () => {
  it('prepares the file, stores the JPEG bytes and shows them', async () => {
    expect(await appearance.chooseTrayImage(photo(), steps())).toBe(true)
    const [call] = fake.callsOf('save_tray_image')
    expect(Array.from(call.args)).toEqual(Array.from(JPEG))
    expect(appearance.$state).toMatchObject({ hasTrayImage: true, trayImageUrl: JPEG_URL, imageMessage: '' })
    expect(appearance.trayImageCss).toBe(`url("${JPEG_URL}")`)
  })

  const sized = (size) => ({ size, type: 'image/png', get name() { return 'odd' }, slice() { throw new TypeError('odd file') } })
  it.each([
    ['a text file', () => fileOf(new TextEncoder().encode('hello'), 'a.txt', 'text/plain'), steps(), 'That file is not an image.'],
    ['an encoder that gives no JPEG', photo, steps(new Uint8Array(0)), "That image couldn't be read."],
    ['a file that breaks while being read', () => sized(10), steps(), "That image couldn't be read."],
    ['a file with no size at all', () => null, steps(), "That image couldn't be read."],
  ])('refuses %s with its message and keeps the previous image', async (_, makeFile, imageSteps, message) => {
    appearance.$patch({ hasTrayImage: true, trayImageUrl: OLD_URL, imageMessage: 'old problem' })
    expect(await appearance.chooseTrayImage(makeFile(), imageSteps)).toBe(false)
    expect(appearance.$state).toMatchObject({ hasTrayImage: true, trayImageUrl: OLD_URL, imageMessage: message })
    expect(fake.callsOf('save_tray_image')).toEqual([])
  })

  it('keeps the previous image when storing the new one fails', async () => {
    appearance.$patch({ hasTrayImage: true, trayImageUrl: OLD_URL })
    fake.answer('save_tray_image', rejects('Expected the file\'s bytes.'))
    expect(await appearance.chooseTrayImage(photo(), steps())).toBe(false)
    expect(appearance.$state).toMatchObject({ trayImageUrl: OLD_URL, imageMessage: "Couldn't save the image." })
  })
})

describe('removing the tray image', () => {
  beforeEach(() => appearance.$patch({ hasTrayImage: true, trayImageUrl: OLD_URL, imageMessage: 'old problem' }))

  it('removes it from the tray and from the disk', async () => {
    await appearance.removeTrayImage()
    expect(appearance.$state).toMatchObject({ hasTrayImage: false, trayImageUrl: null, imageMessage: '' })
    expect(fake.names()).toEqual(['remove_tray_image'])
  })

  it('keeps it when the removal fails', async () => {
    fake.answer('remove_tray_image', rejects('Access is denied.'))
    await appearance.removeTrayImage()
    expect(appearance.$state).toMatchObject({ hasTrayImage: true, trayImageUrl: OLD_URL, imageMessage: "Couldn't remove the image." })
  })
})
