// Checks the built notices module against what the build really ships: every npm package with
// code in the page and every Debian package that the program links or compiles in has an entry
// with a readable text, no entry names something that is not shipped, and the module keeps its
// form (ids from the texts' SHA-256, sorted packages and texts, every text used).
//
//   node scripts/notices/check_notices.mjs --dist build/ui-dist --modules build/ui-dist.modules.json
//        --binary build/dicewick
//        --compile-commands build/compile_commands.json --objects dicewick.dir ...
import { execFileSync } from 'node:child_process'
import { existsSync, readdirSync, readFileSync } from 'node:fs'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { byCodePoint, byNameThenVersion, readManifest, shippedPackageDirs, textId } from '../../ui/build/npmPackages.js'

const here = dirname(fileURLToPath(import.meta.url))
const root = resolve(here, '../..')

function options(argv) {
  const out = { objects: [], opens: [] }
  for (let i = 0; i < argv.length; i++) {
    const key = argv[i].replace(/^--/, '')
    if (key === 'objects' || key === 'opens') {
      while (i + 1 < argv.length && !argv[i + 1].startsWith('--')) out[key].push(argv[++i])
    } else {
      out[key] = argv[++i]
    }
  }
  for (const need of ['dist', 'modules', 'binary', 'compile-commands']) {
    if (!out[need]) throw new Error(`--${need} is missing`)
  }
  return out
}

const problems = []
const fail = (text) => problems.push(text)

function checkForm(notices, named) {
  const keys = Object.keys(notices).sort()
  if (keys.join() !== 'packages,texts') fail(`the default export has the keys ${keys.join(', ')}`)
  if (named.packages !== notices.packages || named.texts !== notices.texts) fail('the named exports differ from the default export')
  const ids = Object.keys(notices.texts)
  if (ids.join() !== [...ids].sort(byCodePoint).join()) fail('the texts are not in id order')
  const used = new Set()
  const seen = new Set()
  for (const [i, p] of notices.packages.entries()) {
    const key = `${p.source}:${p.name}@${p.version}`
    if (seen.has(key)) fail(`${key} is listed twice`)
    seen.add(key)
    if (i > 0 && byNameThenVersion(notices.packages[i - 1], p) > 0) fail(`${key} is out of order`)
    if (!p.name || !p.version || !p.license) fail(`${key} lacks a name, version or licence`)
    if (!Array.isArray(p.text) || p.text.length === 0) fail(`${key} has no text`)
    for (const id of p.text || []) {
      used.add(id)
      const text = notices.texts[id]
      if (typeof text !== 'string' || text.trim() === '') fail(`${key} names the missing or empty text ${id}`)
    }
    if (p.source === 'debian' && !(p.platforms || []).includes('linux')) fail(`${key} is not marked for linux`)
  }
  for (const [id, text] of Object.entries(notices.texts)) {
    if (textId(text) !== id) fail(`text ${id} does not match its SHA-256`)
    if (!used.has(id)) fail(`text ${id} is named by no package`)
  }
}

// Compares the entries of one source with the packages really shipped.
function compare(source, listed, shipped) {
  const entries = new Set(listed.filter((p) => p.source === source).map((p) => `${p.name}@${p.version}`))
  const real = new Set(shipped.map((p) => `${p.name}@${p.version}`))
  for (const key of real) if (!entries.has(key)) fail(`${source} package ${key} is shipped but has no entry`)
  for (const key of entries) if (!real.has(key)) fail(`${source} entry ${key} is not shipped`)
  return real.size
}

async function main() {
  const args = options(process.argv.slice(2))
  const assets = join(args.dist, 'assets')
  const files = readdirSync(assets).filter((f) => /^licenses-[A-Za-z0-9_-]+\.js$/.test(f))
  if (files.length !== 1) throw new Error(`expected one notices module in ${assets}, found ${files.length}`)
  const named = await import(pathToFileURL(join(assets, files[0])).href)
  const notices = named.default
  checkForm(notices, named)

  const modulesFile = args.modules
  if (!existsSync(modulesFile)) throw new Error(`${modulesFile} is missing: the page was built without its module list`)
  const { modules, graph } = JSON.parse(readFileSync(modulesFile, 'utf8'))
  const nodeModules = join(root, 'ui', 'node_modules')
  const npm = shippedPackageDirs({ modules, graph, nodeModules }).map((dir) => readManifest(dir))
  const npmCount = compare('npm', notices.packages, npm)

  const lists = JSON.parse(
    execFileSync('python3', [
      join(here, 'native_notices.py'), 'packages',
      '--binary', args.binary, '--compile-commands', args['compile-commands'], '--objects', ...args.objects,
      '--opens', ...args.opens,
    ], { encoding: 'utf8', maxBuffer: 64 << 20 }),
  )
  const nativeCount = compare('debian', notices.packages, [...lists.linked, ...lists.compiled])

  if (problems.length) {
    for (const p of problems) console.error(`notices: ${p}`)
    // The native list is gathered again when the program's libraries change; a new header
    // alone does not relink anything.
    console.error('notices: after adding an #include of another library, remove native-notices.json from the build folder and build again')
    process.exit(1)
  }
  console.log(`notices: ${notices.packages.length} entries (${npmCount} npm, ${nativeCount} debian: ` +
    `${lists.linked.length} linked, ${lists.compiled.length} compiled in), ${Object.keys(notices.texts).length} texts`)
}

main().catch((error) => {
  console.error(`notices: ${error.message || error}`)
  process.exit(1)
})
