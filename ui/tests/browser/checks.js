// Small checks shared by the browser cases.

export function equal(actual, expected, what) {
  const a = JSON.stringify(actual)
  const e = JSON.stringify(expected)
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`)
}

// Polls `check` until it gives a true value, which it returns.
export async function until(check, what, timeout = 3000) {
  const end = Date.now() + timeout
  let last
  while (Date.now() < end) {
    last = await check()
    if (last) return last
    await new Promise((r) => setTimeout(r, 25))
  }
  throw new Error(`gave up waiting for ${what}`)
}

// The arguments of the fake's calls of `name`, once it has had at least `count` of them. A call
// reaches the fake a task after the page makes it, as it reaches the program: never read at once.
export async function callsOf(page, name, count = 1) {
  return until(async () => {
    const args = await page.evaluate((n) => window.__fake.callsOf(n).map((c) => c.args), name)
    return args.length >= count ? args : null
  }, `${count} ${name} call(s)`)
}
