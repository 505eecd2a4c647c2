// Builds the page and runs every browser case (the *.test.js files beside this runner, each case
// in Chromium and in WebKitGTK) under node:test, lending the suites a virtual X display when
// there is none. Prints one line per case and the summary line "N passed, N failed[, N skipped]".
//   node ui/tests/browser/run.js [--no-build] [part of a case name]
import { fileURLToPath } from 'node:url'
import { dirname, join } from 'node:path'
import { readdirSync, existsSync } from 'node:fs'
import { spawn } from 'node:child_process'
import { build as viteBuild } from 'vite'

const here = dirname(fileURLToPath(import.meta.url))
const ui = join(here, '..', '..')

async function main() {
  const only = process.argv.slice(2).find((arg) => !arg.startsWith('--'))
  if (!process.argv.includes('--no-build')) {
    await viteBuild({ root: ui, configFile: join(ui, 'vite.config.js'), logLevel: 'warn' })
  }
  const files = readdirSync(here).filter((name) => name.endsWith('.test.js')).sort()
  const command = [
    process.execPath,
    '--test',
    `--test-reporter=${join(here, 'reporter.js')}`,
    '--test-reporter-destination=stdout',
    // A case that hangs fails under its own name instead of holding up the run.
    '--test-timeout=240000',
    ...(only ? [`--test-name-pattern=${only.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`] : []),
    ...files.map((f) => join(here, f)),
  ]
  // WebKitGTK needs an X display.
  if (!process.env.DISPLAY && existsSync('/usr/bin/xvfb-run')) command.unshift('/usr/bin/xvfb-run', '-a')
  const child = spawn(command[0], command.slice(1), { cwd: ui, stdio: 'inherit' })
  const code = await new Promise((resolve) => child.on('close', resolve))
  process.exitCode = code === 0 ? 0 : 1
}

main().catch((error) => {
  console.error(error)
  process.exitCode = 1
})
