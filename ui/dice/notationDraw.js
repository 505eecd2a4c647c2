// The unbiased die draw: uniform 32-bit words from the cryptographic source, with the words at or
// above the largest multiple of n thrown back, so that "word mod n" favours no face.

const WORD_RANGE = 2 ** 32

export function acceptanceBound(sides) {
  return WORD_RANGE - (WORD_RANGE % sides)
}

const cryptoFill = (buffer) => globalThis.crypto.getRandomValues(buffer)

export function createDieRoller(fill = cryptoFill) {
  const buffer = new Uint32Array(1)
  return {
    face(sides) {
      if (!Number.isInteger(sides) || sides < 1) {
        throw new RangeError(`A die needs a whole number of sides, got ${sides}`)
      }
      const bound = acceptanceBound(sides)
      for (;;) {
        fill(buffer)
        const word = buffer[0]
        if (word < bound) return (word % sides) + 1
      }
    },
  }
}

// The page's one shared roller.
export const dieRoller = createDieRoller()
