import { describe, it, expect } from 'vitest'
import { correctCoinReadings, upFaceMaterial } from './coinFace.js'

// A flat cylinder laid out like the library's: an indexed geometry whose rim is group 0 and whose
// caps (normals +y and -y) are groups 1 and 2. Vertices 0-3 are rim vertices with sideways normals,
// which is where a reader that ignores the index looks.
function coinGeometry() {
  const normals = [[1, 0, 0], [0, 0, 1], [-1, 0, 0], [0, 0, -1], [0, 1, 0], [0, -1, 0]]
  const index = [0, 1, 2, 1, 2, 3, 4, 4, 4, 5, 5, 5]
  return {
    index: { getX: (i) => index[i] },
    groups: [
      { start: 0, count: 6, materialIndex: 0 },
      { start: 6, count: 3, materialIndex: 1 },
      { start: 9, count: 3, materialIndex: 2 },
    ],
    getAttribute: () => ({
      getX: (v) => normals[v][0],
      getY: (v) => normals[v][1],
      getZ: (v) => normals[v][2],
    }),
  }
}

// Quarter and half turns about the x axis (x, y, z, w).
const s = Math.SQRT1_2
const turns = {
  'cap +y up': { x: s, y: 0, z: 0, w: s }, // +y turned onto +z
  'cap -y up': { x: -s, y: 0, z: 0, w: s },
  'tilted towards cap +y': { x: 0.5, y: 0, z: 0, w: Math.sqrt(0.75) },
}

describe('upFaceMaterial', () => {
  it.each([
    ['cap +y up', 1],
    ['cap -y up', 2],
    ['tilted towards cap +y', 1],
  ])('%s gives material %i', (turn, material) => {
    expect(upFaceMaterial(coinGeometry(), turns[turn])).toBe(material)
  })
})

describe('correctCoinReadings', () => {
  function box(shape, recorded, turn) {
    const mesh = {
      shape,
      notation: { type: shape === 'd2' ? 'd2' : 'd6' },
      geometry: coinGeometry(),
      body: { quaternion: turns[turn] },
      result: [{ value: recorded, reason: 'natural' }],
    }
    return {
      mesh,
      diceList: [mesh],
      DiceFactory: { get: () => ({ values: [1, 2] }) },
      simulateThrow() {
        return 'simulated'
      },
    }
  }

  it.each([
    ['a wrong reading is replaced by the side on top', 'd2', 2, 'cap +y up', 1],
    ['a right reading stays', 'd2', 2, 'cap -y up', 2],
    ['other dice are left to the library', 'd6', 5, 'cap +y up', 5],
  ])('%s', (_, shape, recorded, turn, expected) => {
    const b = box(shape, recorded, turn)
    correctCoinReadings(b)
    expect(b.simulateThrow()).toBe('simulated')
    expect(b.mesh.result[0].value).toBe(expected)
  })

  it('leaves a box without a pre-simulation alone', () => {
    const plain = { diceList: [] }
    correctCoinReadings(plain)
    expect(plain.simulateThrow).toBeUndefined()
  })
})
