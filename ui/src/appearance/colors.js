// Dice and tray colours: the presets, resolving a stored colour value to a hex colour, and the
// contrast arithmetic behind the readable number colour and the hard-to-see warning.

// The default dice colour, with its own textured look in 3D.
export const copperHex = '#d67a3e'

export const diceColorPresets = Object.freeze([
  { id: 'copper', name: 'Copper', hex: copperHex },
  { id: 'bone', name: 'Bone', hex: '#e8dcc4' },
  { id: 'onyx', name: 'Onyx', hex: '#4a4d57' },
  { id: 'emerald', name: 'Emerald', hex: '#2e9c68' },
  { id: 'sapphire', name: 'Sapphire', hex: '#3f78dc' },
  { id: 'ruby', name: 'Ruby', hex: '#d0364c' },
  { id: 'amethyst', name: 'Amethyst', hex: '#9a66d0' },
  { id: 'gold', name: 'Gold', hex: '#e0b23a' },
].map(Object.freeze))

export const trayColorPresets = Object.freeze([
  { id: 'dark-felt', name: 'Dark felt', hex: '#402f26' },
  { id: 'green-felt', name: 'Green felt', hex: '#1f4a33' },
  { id: 'blue-felt', name: 'Blue felt', hex: '#1d3754' },
  { id: 'teal-felt', name: 'Teal felt', hex: '#16464a' },
  { id: 'wine', name: 'Wine', hex: '#4a1d29' },
  { id: 'slate', name: 'Slate', hex: '#2f3640' },
  { id: 'wood', name: 'Wood', hex: '#5a3a22' },
  { id: 'black', name: 'Black', hex: '#141414' },
].map(Object.freeze))

export const darkInk = '#1e0f06'
export const lightInk = '#fbf6ee'
export const hardToSeeThreshold = 1.8

// The tray colour the stylesheet already paints by itself.
const stylesheetTrayHex = trayColorPresets[0].hex

const HEX_COLOR = /^#[0-9a-fA-F]{6}$/

export function isHexColor(value) {
  return typeof value === 'string' && HEX_COLOR.test(value)
}

export function resolveColor(value, presets) {
  if (isHexColor(value)) return value.toLowerCase()
  const preset = presets.find((p) => p.id === value)
  return (preset ?? presets[0]).hex
}

export const resolveDiceColor = (value) => resolveColor(value, diceColorPresets)
export const resolveTrayColor = (value) => resolveColor(value, trayColorPresets)

function channels(hex) {
  if (!isHexColor(hex)) throw new TypeError(`Not a colour: ${String(hex)}`)
  return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16))
}

const hexByte = (n) => n.toString(16).padStart(2, '0')

export function mixColor(a, b, f) {
  const from = channels(a)
  const to = channels(b)
  return '#' + from.map((c, i) => hexByte(Math.floor(c + (to[i] - c) * f + 0.5))).join('')
}

function linear(channel) {
  const c = channel / 255
  return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4
}

export function relativeLuminance(hex) {
  const [r, g, b] = channels(hex).map(linear)
  return 0.2126 * r + 0.7152 * g + 0.0722 * b
}

export function contrastRatio(a, b) {
  const la = relativeLuminance(a)
  const lb = relativeLuminance(b)
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
}

export function readableInk(hex) {
  return contrastRatio(hex, darkInk) >= contrastRatio(hex, lightInk) ? darkInk : lightInk
}

export function isHardToSee(dice, tray) {
  return contrastRatio(dice, tray) < hardToSeeThreshold
}

// null means "leave the stylesheet's own tray background".
export function trayBackground(hex) {
  if (String(hex).toLowerCase() === stylesheetTrayHex) return null
  return (
    'repeating-linear-gradient(35deg, #d9b48d07 0 1px, transparent 1px 4px), radial-gradient(ellipse at 46% 40%, ' +
    mixColor(hex, '#ffffff', 0.1) +
    ', ' +
    mixColor(hex, '#000000', 0.2) +
    ' 76%)'
  )
}
