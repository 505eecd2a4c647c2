// Which npm packages a built page contains, read from the bundler's own module list, and each
// package's licence files. Runs in Node at build time (the notices plugin and the notices check).
import { createHash } from 'node:crypto'
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs'
import { dirname, join, sep } from 'node:path'

// Helper modules that bundler plugins write into the page themselves; their code belongs to
// the package named here.
const virtualOwners = [
  ['\0vite/', 'vite'],
  ['\0commonjsHelpers', 'vite'],
  ['\0plugin-vue:', '@vitejs/plugin-vue'],
]

const licenceFile = /^(licen[cs]e|copying|notice)([-._].*)?$/i

export const textId = (text) => createHash('sha256').update(text, 'utf8').digest('hex').slice(0, 16)

// Plain code-point order: "@" names first, "0.101.0" before "0.2.1".
export function byCodePoint(a, b) {
  const x = Array.from(a)
  const y = Array.from(b)
  for (let i = 0; i < Math.min(x.length, y.length); i++) {
    const d = x[i].codePointAt(0) - y[i].codePointAt(0)
    if (d !== 0) return d
  }
  return x.length - y.length
}

export const byNameThenVersion = (a, b) => byCodePoint(a.name, b.name) || byCodePoint(a.version, b.version)

// The folder of the installed package that holds module `id`, or null for the page's own code.
// Throws for a helper module whose origin is not known, so nothing ships unlisted.
export function packageDirOf(id, nodeModules) {
  const clean = id.split('?')[0]
  if (clean.startsWith('\0dicewick-')) return null
  if (clean.startsWith('\0')) {
    const owner = virtualOwners.find(([prefix]) => clean.startsWith(prefix))
    if (!owner) throw new Error(`The page contains the generated module ${JSON.stringify(clean)} of unknown origin`)
    return join(nodeModules, owner[1])
  }
  const marker = `${sep}node_modules${sep}`
  const at = clean.lastIndexOf(marker)
  if (at < 0) return null
  const rest = clean.slice(at + marker.length).split(sep)
  const depth = rest[0].startsWith('@') ? 2 : 1
  return clean.slice(0, at + marker.length) + rest.slice(0, depth).join(sep)
}

export function readManifest(dir) {
  const file = join(dir, 'package.json')
  if (!existsSync(file)) throw new Error(`${dir} has no package.json`)
  return JSON.parse(readFileSync(file, 'utf8'))
}

function licenseOf(manifest) {
  if (typeof manifest.license === 'string' && manifest.license.trim()) return manifest.license.trim()
  if (manifest.license && typeof manifest.license.type === 'string') return manifest.license.type
  if (Array.isArray(manifest.licenses)) {
    const types = manifest.licenses.map((l) => (typeof l === 'string' ? l : l && l.type)).filter(Boolean)
    if (types.length) return types.length === 1 ? types[0] : `(${types.join(' OR ')})`
  }
  return ''
}

// The licence files a package ships, in name order, as texts.
export function licenceTexts(dir) {
  return readdirSync(dir)
    .filter((name) => licenceFile.test(name) && statSync(join(dir, name)).isFile())
    .sort(byCodePoint)
    .map((name) => readFileSync(join(dir, name), 'utf8').replace(/^\uFEFF/, '').replace(/\r\n?/g, '\n'))
    .filter((text) => text.trim() !== '')
}

// The package folders a bundle contains.
//   modules: [{ id, renderedLength }] of every output chunk
//   graph:   every module id the bundler loaded, and what each imports ({ id, importedIds })
// A package counts when any of its modules kept code in the bundle. A runtime dependency of a
// counted package that the package never imports counts too: its build inlined it (the 3D dice
// library carries three.js and cannon-es inside its own file).
export function shippedPackageDirs({ modules, graph, nodeModules }) {
  const dirs = new Set()
  const bundledFiles = new Set()
  for (const m of modules) {
    if (m.renderedLength <= 0) continue
    const dir = packageDirOf(m.id, nodeModules)
    if (!dir) continue
    dirs.add(dir)
    if (!m.id.startsWith('\0')) bundledFiles.add(dir)
  }
  const loaded = new Set()
  for (const g of graph) {
    const dir = packageDirOf(g.id, nodeModules)
    if (dir) loaded.add(dir)
  }
  // Only a package whose own files are in the bundle can have inlined others; a plugin that
  // wrote a helper module brought none of its own dependencies.
  const queue = [...bundledFiles]
  while (queue.length) {
    const dir = queue.shift()
    const deps = Object.keys(readManifest(dir).dependencies || {})
    for (const name of deps) {
      const depDir = resolveDependency(dir, name)
      if (!depDir || dirs.has(depDir) || loaded.has(depDir) || !hasRuntimeCode(depDir)) continue
      dirs.add(depDir)
      bundledFiles.add(depDir)
      queue.push(depDir)
    }
  }
  return [...dirs].sort(byCodePoint)
}

// Type declarations (csstype beside Vue) are no code that a build could inline.
function hasRuntimeCode(dir) {
  const m = readManifest(dir)
  return Boolean(m.exports || m.module || m.browser || (typeof m.main === 'string' && m.main.trim()) || existsSync(join(dir, 'index.js')))
}

// Node's lookup: the nearest node_modules folder above `fromDir` that holds `name`.
function resolveDependency(fromDir, name) {
  let dir = fromDir
  for (;;) {
    const candidate = join(dir, 'node_modules', name)
    if (existsSync(join(candidate, 'package.json'))) return candidate
    const up = dirname(dir)
    if (up === dir) return null
    dir = up
  }
}

// One notices entry per package folder, with its texts added to `texts`.
export function npmEntries(dirs, texts) {
  const entries = []
  for (const dir of dirs) {
    const manifest = readManifest(dir)
    const license = licenseOf(manifest)
    const bodies = licenceTexts(dir)
    if (!license) throw new Error(`${manifest.name} states no licence`)
    if (!bodies.length) throw new Error(`${manifest.name}@${manifest.version} ships no licence file`)
    const ids = []
    for (const body of bodies) {
      const id = textId(body)
      texts.set(id, body)
      if (!ids.includes(id)) ids.push(id)
    }
    entries.push({ name: manifest.name, version: manifest.version, license, source: 'npm', text: ids })
  }
  return entries
}
