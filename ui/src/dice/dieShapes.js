// Our own flat drawings of the dice, on a 32 x 32 box: an outline, shaded facets and highlight
// lines for each shape, and the layers (with their number marks) that make each die.
import { copperHex, mixColor, readableInk, relativeLuminance, isHexColor } from '../appearance/colors.js'

const path = (points) => `M${points.map(([x, y]) => `${x} ${y}`).join('L')}Z`
const round = (n) => Math.round(n * 100) / 100
const polar = (cx, cy, r, degrees) => {
  const a = (degrees * Math.PI) / 180
  return [round(cx + r * Math.cos(a)), round(cy + r * Math.sin(a))]
}

// Dodecahedron: a front pentagon inside a decagon, five faces around it.
const twelveOuter = Array.from({ length: 10 }, (_, k) => polar(16, 16.5, 14.5, -90 + 36 * k))
const twelveFront = Array.from({ length: 5 }, (_, k) => polar(16, 16.5, 8, -90 + 72 * k))
const twelveFace = (i) =>
  path([twelveFront[i], twelveOuter[2 * i], twelveOuter[2 * i + 1], twelveOuter[(2 * i + 2) % 10], twelveFront[(i + 1) % 5]])

export const dieShapes = Object.freeze({
  d4: {
    outline: path([[16, 3], [29.5, 25], [18, 29], [2.5, 25]]),
    facets: [{ kind: 'edge', d: path([[16, 3], [29.5, 25], [18, 29]]) }],
    glints: 'M15 5.6L4.6 23.8M17 6.2L27.4 24',
  },
  d6: {
    outline: path([[16, 2], [28, 9], [28, 23], [16, 30], [4, 23], [4, 9]]),
    facets: [
      { kind: 'middle', d: path([[4, 9], [16, 16], [16, 30], [4, 23]]) },
      { kind: 'edge', d: path([[16, 16], [28, 9], [28, 23], [16, 30]]) },
    ],
    glints: 'M5.6 8.6L15.6 3M16.4 3L26.4 8.6',
  },
  d8: {
    outline: path([[16, 2], [28.5, 10.5], [26, 23.5], [16, 30], [6, 23.5], [3.5, 10.5]]),
    facets: [
      { kind: 'middle', d: path([[16, 2], [3.5, 10.5], [6, 23.5]]) },
      { kind: 'edge', d: path([[16, 2], [28.5, 10.5], [26, 23.5]]) },
      { kind: 'shade', d: path([[6, 23.5], [26, 23.5], [16, 30]]) },
    ],
    glints: 'M15 5L7.6 20.8M17 5L24.4 20.8',
  },
  d10: {
    outline: path([[16, 2], [29.5, 13.5], [27.5, 21], [16, 30], [4.5, 21], [2.5, 13.5]]),
    facets: [
      { kind: 'middle', d: path([[16, 2], [2.5, 13.5], [8.5, 15.5]]) },
      { kind: 'edge', d: path([[16, 2], [29.5, 13.5], [23.5, 15.5]]) },
      { kind: 'middle', d: path([[2.5, 13.5], [4.5, 21], [16, 30], [16, 22], [8.5, 15.5]]) },
      { kind: 'edge', d: path([[29.5, 13.5], [27.5, 21], [16, 30], [16, 22], [23.5, 15.5]]) },
      { kind: 'shade', d: path([[16, 22], [20.5, 26.5], [16, 30], [11.5, 26.5]]) },
    ],
    glints: 'M14.6 3.8L4.6 12.4M17.4 3.8L27.4 12.4',
  },
  d12: {
    outline: path(twelveOuter),
    facets: [
      { kind: 'middle', d: twelveFace(4) },
      { kind: 'edge', d: twelveFace(0) },
      { kind: 'edge', d: twelveFace(1) },
      { kind: 'shade', d: twelveFace(2) },
      { kind: 'shade', d: twelveFace(3) },
    ],
    glints: 'M9.4 5.6L14.6 3.2M17.4 3.2L22.6 5.6',
  },
  d20: {
    outline: path([[16, 2], [28, 9], [28, 23], [16, 30], [4, 23], [4, 9]]),
    facets: [
      { kind: 'middle', d: path([[4, 9], [16, 7], [7, 21.5], [4, 23]]) },
      { kind: 'edge', d: path([[28, 9], [28, 23], [25, 21.5], [16, 7]]) },
      { kind: 'edge', d: path([[16, 2], [28, 9], [16, 7], [4, 9]]) },
      { kind: 'shade', d: path([[7, 21.5], [25, 21.5], [28, 23], [16, 30], [4, 23]]) },
    ],
    glints: 'M15 8.8L8.4 20M17 8.8L23.6 20',
  },
})

// The d6 pips: x, y and y-radius (x-radius 1.65); four on the top face, one left, two right.
export const pipSpots = Object.freeze([
  [11, 8.5, 1.1],
  [16, 6, 1.1],
  [21, 8.5, 1.1],
  [16, 11, 1.1],
  [9.5, 19.5, 1.9],
  [20, 24, 1.9],
  [25, 15, 1.9],
])
export const pipRadiusX = 1.65

const mark = (digits, x, y, size, length = null) => ({ digits, x, y, size, length })
// Two digits fit the d10's kite-shaped face only narrowed and low, where the face is widest.
const tenFaceMark = (digits) => mark(digits, 16, 17.8, 10, 8.6)

export const dieLayers = Object.freeze({
  4: [{ shape: dieShapes.d4, mark: mark('4', 13.5, 23, 14) }],
  6: [{ shape: dieShapes.d6, pips: true }],
  8: [{ shape: dieShapes.d8, mark: mark('8', 16, 19, 12) }],
  10: [{ shape: dieShapes.d10, mark: tenFaceMark('10') }],
  12: [{ shape: dieShapes.d12, mark: mark('12', 16, 20.5, 12) }],
  20: [{ shape: dieShapes.d20, mark: mark('20', 16, 17, 10.25) }],
  100: [
    { shape: dieShapes.d10, transform: 'translate(11 0) scale(.75) rotate(8 16 16)', mark: tenFaceMark('00') },
    { shape: dieShapes.d10, transform: 'translate(-3 8) scale(.75) rotate(-8 16 16)', mark: mark('0', 16, 19.5, 14) },
  ],
})

export const veryDarkLuminance = 0.1

export function dieArtPalette(color) {
  const hex = isHexColor(color) ? color.toLowerCase() : copperHex
  const light = (f) => mixColor(hex, '#ffffff', f)
  const dark = (f) => mixColor(hex, '#000000', f)
  const veryDark = relativeLuminance(hex) < veryDarkLuminance
  const lit = veryDark ? [light(0.14), dark(0.16)] : [light(0.66), light(0.34)]
  return {
    veryDark,
    lit,
    middle: [light(0.43), dark(0.1)],
    edge: [light(0.16), dark(0.28)],
    shade: [dark(0.08), dark(0.48)],
    ink: readableInk(veryDark ? lit[0] : lit[1]),
    stroke: veryDark ? light(0.3) : dark(0.64),
    glint: light(0.87),
  }
}
