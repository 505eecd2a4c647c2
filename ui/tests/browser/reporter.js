// The browser runner's report (a node:test reporter): a line per case, "ok", "FAIL" with the
// reason, or "skip" with why; a case's own notes (t.diagnostic('note: ...')); and at the end the
// summary line "N passed, N failed[, N skipped]" that scripts/test.sh counts.
function reasonOf(error) {
  const cause = error?.cause ?? error
  return String(cause?.stack && cause.code === 'ERR_ASSERTION' ? cause.message : cause?.message ?? cause)
}

export default async function* report(source) {
  let passed = 0
  let failed = 0
  let skipped = 0
  for await (const { type, data } of source) {
    if (type === 'test:diagnostic' && /^note: /.test(data.message)) yield `     ${data.message}\n`
    if (type !== 'test:pass' && type !== 'test:fail') continue
    const suite = data.details?.type === 'suite'
    // Cases left out by a name pattern (run.js's "part of a case name") are not reported.
    if (data.skip === 'test name does not match pattern') continue
    if (type === 'test:pass') {
      if (suite) continue
      if (data.skip !== undefined || data.todo !== undefined) {
        skipped++
        const why = data.skip ?? data.todo
        yield `skip ${data.name}${typeof why === 'string' ? ` (${why})` : ''}\n`
      } else {
        passed++
        yield `ok   ${data.name}\n`
      }
      continue
    }
    // A suite fails by its cases failing, already counted; or in a hook of its own, counted here.
    if (suite && data.details.error?.failureType === 'subtestsFailed') continue
    failed++
    const reason = reasonOf(data.details?.error).split('\n').map((line) => `     ${line}`).join('\n')
    yield `FAIL ${data.name}\n${reason}\n`
  }
  yield skipped ? `${passed} passed, ${failed} failed, ${skipped} skipped\n` : `${passed} passed, ${failed} failed\n`
}
