// The dice notation engine: parsing and writing expressions, the unbiased draw, rolling.
export * from './notationParse.js'
export * from './notationDraw.js'
export * from './notationRoll.js'
