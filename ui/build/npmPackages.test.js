// @vitest-environment node
import { describe, it, expect, beforeAll, afterAll } from 'vitest'
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { byNameThenVersion, npmEntries, shippedPackageDirs, textId } from './npmPackages.js'
import { assembleNotices } from './noticesPlugin.js'

const root = mkdtempSync(join(tmpdir(), 'notices-'))
const nm = join(root, 'node_modules')
function pkg(name, manifest, files = { LICENSE: `${name} licence` }) {
  const dir = join(nm, name)
  mkdirSync(dir, { recursive: true })
  writeFileSync(join(dir, 'package.json'), JSON.stringify({ name, version: '1.0.0', license: 'MIT', main: 'index.js', ...manifest }))
  for (const [file, text] of Object.entries(files)) writeFileSync(join(dir, file), text)
  return dir
}

beforeAll(() => {
  pkg('dice-lib', { dependencies: { physics: '1', 'css-types': '1', devtools: '1' } })
  pkg('physics', { license: 'BSD-3-Clause' }, { 'LICENSE.md': 'physics\r\nlicence', NOTICE: 'physics notice' })
  pkg('css-types', { main: '', types: 'index.d.ts' })
  pkg('devtools')
  pkg('vite', { dependencies: { rollup: '1' } })
  pkg('rollup')
  pkg('@scope/part', {}, { 'LICENSE': 'dice-lib licence' })
  pkg('bare', {}, { 'README.md': 'no licence here' })
})
afterAll(() => rmSync(root, { recursive: true, force: true }))

const id = (name, file = 'index.js') => join(nm, name, file)

describe('the packages a bundle ships', () => {
  const modules = [
    { id: id('dice-lib', 'dist/index.js'), renderedLength: 900 },
    { id: id('@scope/part', 'lib/a.js') + '?commonjs-proxy', renderedLength: 10 },
    { id: id('devtools'), renderedLength: 0 },
    { id: '\0vite/preload-helper.js', renderedLength: 40 },
    { id: '/work/ui/App.vue', renderedLength: 500 },
    { id: '\0dicewick-notices', renderedLength: 30 },
  ]
  const graph = [...modules, { id: id('devtools') }].map((m) => ({ id: m.id }))

  it('counts packages with code in the bundle, and dependencies their build carries inside', () => {
    const dirs = shippedPackageDirs({ modules, graph, nodeModules: nm })
    expect(dirs.map((d) => d.slice(nm.length + 1)).sort()).toEqual(['@scope/part', 'dice-lib', 'physics', 'vite'])
  })

  it('refuses a generated module it cannot attribute', () => {
    expect(() =>
      shippedPackageDirs({ modules: [{ id: '\0mystery:helper', renderedLength: 5 }], graph: [], nodeModules: nm }),
    ).toThrow(/unknown origin/)
  })

  it('gives each package its licence files as texts, shared texts once', () => {
    const texts = new Map()
    const entries = npmEntries([join(nm, 'physics'), join(nm, 'dice-lib'), join(nm, '@scope/part')], texts)
    expect(entries[0]).toEqual({
      name: 'physics',
      version: '1.0.0',
      license: 'BSD-3-Clause',
      source: 'npm',
      text: [textId('physics\nlicence'), textId('physics notice')],
    })
    expect(entries[1].text).toEqual(entries[2].text)
    expect(texts.size).toBe(3)
    expect(() => npmEntries([join(nm, 'bare')], new Map())).toThrow(/ships no licence file/)
  })
})

describe('the notices module', () => {
  it('sorts packages by name then version by code point, and keeps only the texts they name', () => {
    const a = 'text a'
    const b = 'text b'
    const texts = new Map([
      [textId(a), a],
      [textId(b), b],
      [textId('unused'), 'unused'],
    ])
    const entry = (name, version, text) => ({ name, version, license: 'MIT', source: 'npm', text })
    const notices = assembleNotices(
      [entry('zlib', '1', [textId(a)]), entry('libfoo', '0.2.1', [textId(b)]), entry('libfoo', '0.101.0', [textId(a)]), entry('@vue/shared', '3', [textId(a)])],
      texts,
    )
    expect(notices.packages.map((p) => `${p.name}@${p.version}`)).toEqual(['@vue/shared@3', 'libfoo@0.101.0', 'libfoo@0.2.1', 'zlib@1'])
    expect(Object.keys(notices.texts)).toEqual([textId(a), textId(b)].sort())
    expect(byNameThenVersion({ name: 'a', version: '10' }, { name: 'a', version: '9' })).toBeLessThan(0)
  })

  it('refuses a text missing or not matching its id', () => {
    const entry = { name: 'x', version: '1', license: 'MIT', source: 'npm', text: ['0123456789abcdef'] }
    expect(() => assembleNotices([entry], new Map())).toThrow(/No text/)
    expect(() => assembleNotices([entry], new Map([['0123456789abcdef', 'other']]))).toThrow(/does not match/)
  })
})
