// The part of Playwright's page that the browser cases use, over a WebKitGTK WebDriver session
// (webkitDriver.js), so that one case runs unchanged in Chromium and in WebKitGTK. Like
// Playwright, it waits for an element before acting on it, and clicks only once the element
// has stopped moving.
const pollEvery = 25
const defaultTimeout = 5000

// WebDriver's code points for the keys the cases press; other keys are their own character.
const keyValues = {
  Control: '\uE009',
  Shift: '\uE008',
  Alt: '\uE00A',
  Meta: '\uE03D',
  Escape: '\uE00C',
  Tab: '\uE004',
  Enter: '\uE007',
  Backspace: '\uE003',
  ArrowLeft: '\uE012',
  ArrowUp: '\uE013',
  ArrowRight: '\uE014',
  ArrowDown: '\uE015',
  PageUp: '\uE00E',
  PageDown: '\uE00F',
  End: '\uE010',
  Home: '\uE011',
  Slash: '/',
}

// One key of Playwright's "Control+Shift+KeyP" notation as a WebDriver key value.
function keyValue(name) {
  if (Object.hasOwn(keyValues, name)) return keyValues[name]
  const letter = /^Key([A-Z])$/.exec(name)
  if (letter) return letter[1].toLowerCase()
  const digit = /^Digit([0-9])$/.exec(name)
  if (digit) return digit[1]
  if ([...name].length === 1) return name
  throw new Error(`no WebDriver key for ${name}`)
}

// In the page: the elements a locator stands for. `steps` is a list of [selector, hasText].
function findAll(steps) {
  let found = [document]
  for (const [selector, hasText] of steps) {
    found = found.flatMap((root) => [...root.querySelectorAll(selector)])
    if (hasText) found = found.filter((el) => el.textContent.includes(hasText))
  }
  return found
}

// In the page: the element a locator stands for once it is there and shown, or null.
function visibleTarget([steps, index, state]) {
  const all = findAll(steps)
  const el = all[index ?? 0]
  if (!el) return null
  if (state === 'attached') return el
  const rect = el.getBoundingClientRect()
  const style = getComputedStyle(el)
  return rect.width > 0 && rect.height > 0 && style.visibility !== 'hidden' ? el : null
}

// The page functions above as source, for scripts sent through the driver.
const pageHelpers = `${findAll}\n${visibleTarget}\n`

export function webkitPage(session, { timeout = defaultTimeout } = {}) {
  // Runs fn(arg) in the page and answers its (awaited) value, sent back as JSON text since the
  // driver cannot hand over some nested results.
  async function evaluate(fn, arg) {
    const source = typeof fn === 'function' ? `(${fn})` : `(() => (${fn}))`
    const outcome = JSON.parse(
      await session.asyncScript(
        `${pageHelpers}const done = arguments[arguments.length - 1];` +
          `Promise.resolve().then(() => ${source}(arguments[0]))` +
          '.then((value) => done(JSON.stringify({ value: value === undefined ? null : value })),' +
          ' (error) => done(JSON.stringify({ error: String(error && error.stack ? error.message : error) })))',
        arg === undefined ? null : arg,
      ),
    )
    if (outcome.error !== undefined) throw new Error(outcome.error)
    return outcome.value
  }

  async function waitForFunction(fn, arg, options = {}) {
    const end = Date.now() + (options.timeout ?? timeout)
    for (;;) {
      const value = await evaluate(fn, arg)
      if (value) return value
      if (Date.now() > end) throw new Error(`gave up waiting for ${fn}`)
      await new Promise((resolve) => setTimeout(resolve, pollEvery))
    }
  }

  // A WebDriver reference to the element, once it is there (and shown, unless state is 'attached').
  async function element(steps, index, { state = 'visible', stable = false } = {}) {
    const what = `${steps.map(([s, t]) => (t ? `${s} with "${t}"` : s)).join(' ')}${index ? ` #${index}` : ''}`
    await waitForFunction(
      async ([steps, index, state, stable]) => {
        const rect = (el) => {
          const r = el?.getBoundingClientRect()
          return r ? [r.x, r.y, r.width, r.height].join() : null
        }
        const before = rect(visibleTarget([steps, index, state]))
        if (!before || !stable) return before
        // At rest: in the same place over two animation frames.
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))
        return before === rect(visibleTarget([steps, index, state]))
      },
      [steps, index, state, stable],
    ).catch(() => {
      throw new Error(`${what} did not show within ${timeout} ms`)
    })
    return session.script(`${pageHelpers}return visibleTarget(arguments[0])`, [steps, index, state])
  }
  const elementPath = (ref) => `/element/${Object.values(ref)[0]}`

  function locator(steps, index) {
    const on = (fn) => evaluate(fn, [steps, index])
    return {
      first: () => locator(steps, 0),
      nth: (i) => locator(steps, i),
      locator: (selector, { hasText } = {}) => locator([...steps, [selector, hasText]], index),
      waitFor: async (options) => {
        await element(steps, index, options)
      },
      count: () => on(([steps]) => findAll(steps).length),
      allTextContents: () => on(([steps]) => findAll(steps).map((el) => el.textContent)),
      textContent: async () => {
        await element(steps, index, { state: 'attached' })
        return on(([steps, index]) => visibleTarget([steps, index, 'attached']).textContent)
      },
      getAttribute: async (name) => {
        await element(steps, index, { state: 'attached' })
        return evaluate(([steps, index, name]) => visibleTarget([steps, index, 'attached']).getAttribute(name), [steps, index, name])
      },
      inputValue: async () => {
        await element(steps, index, { state: 'attached' })
        return on(([steps, index]) => visibleTarget([steps, index, 'attached']).value)
      },
      focus: async () => {
        await element(steps, index)
        return on(([steps, index]) => visibleTarget([steps, index, 'visible']).focus())
      },
      click: async () => {
        const ref = await element(steps, index, { stable: true })
        await session.command('POST', `${elementPath(ref)}/click`, {})
      },
      fill: async (text) => {
        const ref = await element(steps, index)
        await session.command('POST', `${elementPath(ref)}/clear`, {})
        await session.command('POST', `${elementPath(ref)}/value`, { text })
      },
    }
  }
  const at = (selector, options = {}) => locator([[selector, options.hasText]], 0)

  const problems = []
  return {
    engine: 'webkit',
    problems,
    goto: async (url) => {
      await session.goto(url)
      // The driver may hand back the page before its module scripts have run.
      await waitForFunction(() => document.readyState === 'complete')
    },
    evaluate,
    waitForFunction,
    locator: at,
    click: (selector) => at(selector).click(),
    fill: (selector, text) => at(selector).fill(text),
    getAttribute: (selector, name) => at(selector).getAttribute(name),
    inputValue: (selector) => at(selector).inputValue(),
    keyboard: {
      press: (keys) => {
        const values = keys.split(/\+(?!$)/).map(keyValue)
        const down = values.map((value) => ({ type: 'keyDown', value }))
        const up = [...values].reverse().map((value) => ({ type: 'keyUp', value }))
        return session.actions([{ type: 'key', id: 'keyboard', actions: [...down, ...up] }])
      },
    },
    // The window is sized so that its page area (the viewport) has the size asked for.
    // MiniBrowser's window has a least width (447 pixels here): with orWider, a page area that
    // stays wider than asked is taken as it is.
    async setViewportSize({ width, height }, { orWider = false } = {}) {
      const pageArea = () =>
        waitForFunction(() => new Promise((resolve) => requestAnimationFrame(() => resolve([window.innerWidth, window.innerHeight]))))
      let [w, h] = [width, height]
      let area
      for (let attempt = 0; attempt < 3; attempt++) {
        await session.command('POST', '/window/rect', { width: w, height: h })
        area = await pageArea()
        if (area[1] === height && (area[0] === width || (orWider && area[0] > width && attempt > 0))) return
        w += width - area[0]
        h += height - area[1]
      }
      throw new Error(`the page area stays at ${area.join(' × ')}, not ${width} × ${height}`)
    },
  }
}
