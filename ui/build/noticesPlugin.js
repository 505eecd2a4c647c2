// Vite plugin writing the open-source notices module (assets/licenses-<hash>.js) while the page
// is built: the npm packages come from the bundle's own module list, the native half's
// packages from the list the native build gathered (DICEWICK_NATIVE_NOTICES, a JSON file
// {packages, texts}). When DICEWICK_BUNDLE_MODULES names a file, it writes there the module
// list it worked from, for the notices check.
import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import { join } from 'node:path'
import { byCodePoint, byNameThenVersion, npmEntries, shippedPackageDirs, textId } from './npmPackages.js'

export const noticesModule = 'virtual:dicewick-notices'
const resolvedId = '\0dicewick-notices'
const placeholder = '"__DICEWICK_NOTICES_JSON__"'

function readNative(file) {
  if (!file) return { packages: [], texts: {} }
  if (!existsSync(file)) throw new Error(`The native notices list ${file} does not exist`)
  return JSON.parse(readFileSync(file, 'utf8'))
}

// Packages sorted by name and version; texts by id, each text named by some package.
export function assembleNotices(entries, textMap) {
  const packages = [...entries].sort(byNameThenVersion)
  const used = new Set(packages.flatMap((p) => p.text))
  const texts = {}
  for (const id of [...used].sort(byCodePoint)) {
    const text = textMap.get(id)
    if (text === undefined) throw new Error(`No text for id ${id}`)
    if (textId(text) !== id) throw new Error(`Text ${id} does not match its id`)
    texts[id] = text
  }
  return { packages, texts }
}

export function noticesPlugin({
  nativeFile = process.env.DICEWICK_NATIVE_NOTICES,
  modulesFile = process.env.DICEWICK_BUNDLE_MODULES,
} = {}) {
  let root = ''
  let warn = () => {}
  let building = false
  return {
    name: 'dicewick-notices',
    configResolved(config) {
      building = config.command === 'build'
      root = config.root
      warn = (text) => config.logger.warn(text)
    },
    buildStart() {
      // Its own chunk, named for what it holds; the notices view imports it on demand.
      if (building) this.emitFile({ type: 'chunk', id: noticesModule, name: 'licenses', preserveSignature: 'strict' })
    },
    resolveId(id) {
      return id === noticesModule ? resolvedId : null
    },
    load(id) {
      if (id !== resolvedId) return null
      return [
        `const notices = JSON.parse(${placeholder})`,
        'export const packages = notices.packages',
        'export const texts = notices.texts',
        'export default notices',
        '',
      ].join('\n')
    },
    renderChunk(code, chunk, _options, meta) {
      if (!building || !chunk.moduleIds.includes(resolvedId)) return null
      const modules = []
      for (const other of Object.values(meta.chunks)) {
        for (const [id, info] of Object.entries(other.modules)) modules.push({ id, renderedLength: info.renderedLength })
      }
      const graph = [...this.getModuleIds()].map((id) => ({ id }))
      const nodeModules = join(root, 'node_modules')
      const textMap = new Map()
      const page = npmEntries(shippedPackageDirs({ modules, graph, nodeModules }), textMap)
      if (!nativeFile) warn('[notices] DICEWICK_NATIVE_NOTICES is not set: the notices list only the page packages')
      const native = readNative(nativeFile)
      for (const [id, text] of Object.entries(native.texts)) textMap.set(id, text)
      const notices = assembleNotices([...page, ...native.packages], textMap)
      if (modulesFile) writeFileSync(modulesFile, JSON.stringify({ modules, graph }))
      const literal = JSON.stringify(JSON.stringify(notices))
      if (!code.includes(placeholder)) throw new Error('The notices module lost its placeholder')
      return { code: code.replace(placeholder, () => literal), map: null }
    },
  }
}
