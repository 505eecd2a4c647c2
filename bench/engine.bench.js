// Roll speed of our notation engine against @dice-roller/rpg-dice-roller, both drawing from the
// cryptographic source, in one Node process. Prints the median time per roll and the ratio.
// Run: node bench/engine.bench.js   (after npm ci in ui/)
// The same measurement in WebKitGTK, the program's own web view: bench/engine-webkit.bench.js.
import { measure, report } from './engineCompare.js'

console.log(report(`Node ${process.version}`, measure()))
