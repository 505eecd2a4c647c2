// Colour sets in the dice library's own format: the copper dice get their textured look,
// every other colour a plain white texture multiplied by the colour.
import { copperHex, darkInk, readableInk } from '../appearance/colors.js'

// textures: { copper, bump, white } images or canvases.
export function diceColorSet(hex, textures) {
  const color = String(hex).toLowerCase()
  if (color === copperHex) {
    return {
      id: 'copper',
      name: 'Copper',
      background: copperHex,
      foreground: darkInk,
      edge: copperHex,
      outline: 'none',
      texture: {
        name: 'copper',
        composite: 'source-over',
        texture: textures.copper,
        bump: textures.bump,
        material: 'glass',
      },
    }
  }
  return {
    id: 'color-' + color,
    name: color,
    background: color,
    foreground: readableInk(color),
    edge: color,
    outline: 'none',
    texture: {
      name: 'plain',
      composite: 'multiply',
      texture: textures.white,
      bump: textures.bump,
      material: 'glass',
    },
  }
}
