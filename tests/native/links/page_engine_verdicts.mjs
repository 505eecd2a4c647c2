// Reads a JSON array of expression texts and prints, one JSON line each, the
// page engine's verdict: {"code":"ok","terms":[...]} or {"code":"syntax"}.
//   node page_engine_verdicts.mjs <notation.js> <texts.json>
import { readFileSync } from 'node:fs'
import { pathToFileURL } from 'node:url'

const [enginePath, textsPath] = process.argv.slice(2)
const { parseDiceExpression } = await import(pathToFileURL(enginePath).href)
const texts = JSON.parse(readFileSync(textsPath, 'utf8'))
const lines = texts.map((text) => {
  const parsed = parseDiceExpression(text)
  return JSON.stringify(parsed.ok ? { code: 'ok', terms: parsed.terms } : { code: parsed.code })
})
process.stdout.write(lines.join('\n') + '\n')
