// A fill function for createDieRoller that reads the cryptographic source in blocks of `size`
// words and hands them out one at a time. For measurements only: the page draws one word per die.
export function cryptoBlocks(size) {
  const pool = new Uint32Array(size)
  let next = pool.length
  return (buffer) => {
    if (next === pool.length) {
      globalThis.crypto.getRandomValues(pool)
      next = 0
    }
    buffer[0] = pool[next++]
  }
}
