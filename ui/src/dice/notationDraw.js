// The unbiased die draw: uniform 32-bit words from the cryptographic source, with the words at or
// above the largest multiple of n thrown back, so that "word mod n" favours no face.

const WORD_RANGE = 2 ** 32

export function acceptanceBound(sides) {
  return WORD_RANGE - (WORD_RANGE % sides)
}

// Words are read from the source this many at a time: one call to the source costs about as
// much as a hundred draws from the pool.
export const POOL_WORDS = 256

// A fill function for createDieRoller: hands out the words of a pool one at a time, each word
// once, and refills the whole pool from the source when it is used up.
export function pooledFill(size = POOL_WORDS, source = (words) => globalThis.crypto.getRandomValues(words)) {
  const pool = new Uint32Array(size)
  let next = size
  return (buffer) => {
    if (next === size) {
      source(pool)
      next = 0
    }
    buffer[0] = pool[next++]
    return buffer
  }
}

export function createDieRoller(fill = pooledFill()) {
  const buffer = new Uint32Array(1)
  // The bound of the die drawn last: the dice of a term share it.
  let boundSides = null
  let bound = 0
  return {
    face(sides) {
      if (sides !== boundSides) {
        if (!Number.isInteger(sides) || sides < 1) {
          throw new RangeError(`A die needs a whole number of sides, got ${sides}`)
        }
        bound = acceptanceBound(sides)
        boundSides = sides
      }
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
