// Turns a roll result into the 3D throw that shows it: which dice appear, the faces they must
// land on, how many are left out, and the seeded start vectors handed to the dice library.

export const pieceLimit = 20

// Tray height and result-detail width of each size tier, in CSS pixels.
export const trayHeights = Object.freeze({ compact: 133, medium: 172, large: 220 })
export const resultDetailWidths = Object.freeze({ compact: null, medium: 128, large: 155 })

// One piece per die; a d100 is shown as a tens die (faces 100) and a units die (faces 10).
export function diceToPieces(dice) {
  const pieces = []
  for (const die of dice) {
    const dimmed = !die.kept || die.sign === -1
    if (die.faces === 100) {
      const v = die.value
      pieces.push({ faces: 100, value: (v % 100) - (v % 10), dimmed, part: 'tens' })
      pieces.push({ faces: 10, value: v % 10, dimmed, part: 'units' })
    } else {
      pieces.push({ faces: die.faces, value: die.value, dimmed, part: null })
    }
  }
  return pieces
}

// Takes pieces in order until the next one does not fit; a d100 is taken whole or not at all.
export function limitPieces(pieces, limit = pieceLimit) {
  const shown = []
  let stopped = false
  for (let i = 0; i < pieces.length && !stopped; i += 1) {
    const piece = pieces[i]
    if (piece.part === 'units') {
      const previous = pieces[i - 1]
      if (previous && previous.part === 'tens' && shown[shown.length - 1] === previous) shown.push(piece)
      continue
    }
    const need = piece.part === 'tens' ? 2 : 1
    if (shown.length + need > limit) stopped = true
    else shown.push(piece)
  }
  const dice = (list) => list.filter((p) => p.part !== 'units').length
  return { shown, more: dice(pieces) - dice(shown) }
}

export function buildThrowPlan(result, limit, rollCount) {
  // Each die gives at least one piece, so no die after the first `limit` can be shown.
  const considered = result.dice.length > limit ? result.dice.slice(0, limit) : result.dice
  const { shown, more } = limitPieces(diceToPieces(considered), limit)
  return { pieces: shown, more: more + result.dice.length - considered.length, seed: hashSeed(rollCount) }
}

// The face the 3D die must show: the library labels a tens 0 as "00" (100) and a units 0 as 10.
export function pieceFace(piece) {
  if (piece.part === 'tens') return piece.value === 0 ? 100 : piece.value
  if (piece.part === 'units') return piece.value === 0 ? 10 : piece.value
  return piece.value
}

// 32-bit FNV-1a over the characters of the value's text.
export function hashSeed(value) {
  const text = String(value)
  let hash = 0x811c9dc5
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i)
    hash = Math.imul(hash, 16777619) >>> 0
  }
  return hash >>> 0
}

// mulberry32: a small, fast generator whose sequence depends only on the seed.
export function seededRandom(seed) {
  let t = seed >>> 0
  return () => {
    t = (t + 0x6d2b79f5) >>> 0
    let e = t
    e = Math.imul(e ^ (e >>> 15), e | 1)
    e ^= (e + Math.imul(e ^ (e >>> 7), e | 61)) >>> 0
    return ((e ^ (e >>> 14)) >>> 0) / 4294967296
  }
}

// Start state of every die in the library's notation-vector format. The draws are taken in a
// fixed order, so the same pieces, seed and display always give the same throw.
export function throwVectors(pieces, seed, options) {
  const { display, strength = 1, inertiaOf = () => 6, flatOf = () => false } = options
  const draw = seededRandom(seed)
  const c = {
    x: (draw() * 2 - 1) * display.currentWidth,
    y: -(draw() * 2 - 1) * display.currentHeight,
  }
  const d = Math.sqrt(c.x * c.x + c.y * c.y) + 100
  const boost = (draw() + 3) * d * strength
  const dir = () => {
    const a = (draw() * Math.PI) / 5 - Math.PI / 10
    let x = c.x * Math.cos(a) - c.y * Math.sin(a)
    let y = c.x * Math.sin(a) + c.y * Math.cos(a)
    if (x === 0) x = 0.01
    if (y === 0) y = 0.01
    return { x: x / d, y: y / d }
  }
  return pieces.map((piece, index) => {
    const n = inertiaOf(piece)
    const p = dir()
    const pos = {
      x: display.containerWidth * (p.x > 0 ? -1 : 1) * 0.9,
      y: display.containerHeight * (p.y > 0 ? -1 : 1) * 0.9,
      z: draw() * 200 + 200,
    }
    const r = Math.abs(p.x / p.y)
    if (r > 1) pos.y /= r
    else pos.x *= r
    const q = dir()
    let velocity, angle, axis
    if (flatOf(piece)) {
      velocity = { x: (q.x * boost) / 10, y: (q.y * boost) / 10, z: 3000 }
      angle = { x: 12 * n, y: n, z: 0 }
      axis = { x: 1, y: 1, z: draw(), a: draw() }
    } else {
      velocity = { x: q.x * boost, y: q.y * boost, z: -10 }
      const ax = -(draw() * p.y * 5 + n * p.y)
      const ay = draw() * p.x * 5 + n * p.x
      angle = { x: ax, y: ay, z: 0 }
      const x = draw()
      const y = draw()
      const z = draw()
      axis = { x, y, z, a: draw() }
    }
    return { index, type: 'd' + piece.faces, op: '+', sid: 0, gid: 0, glvl: 0, pos, velocity, angle, axis }
  })
}

export function trayTier(shownPieces, threeDEnabled) {
  if (!threeDEnabled || shownPieces <= 3) return 'compact'
  return shownPieces <= 8 ? 'medium' : 'large'
}
