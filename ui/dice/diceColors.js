// Colour sets in the dice library's own format: the copper dice get their textured look,
// every other colour a plain white texture multiplied by the colour.
export const copperHex = '#d67a3e'
const copperInk = '#1e0f06'

// textures: { copper, bump, white } images or canvases; inkFor(hex) gives the numbers' colour.
export function diceColorSet(hex, textures, inkFor) {
  const color = String(hex).toLowerCase()
  if (color === copperHex) {
    return {
      id: 'copper',
      name: 'Copper',
      background: copperHex,
      foreground: copperInk,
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
    foreground: inkFor(color),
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
