// Runs in the page before its own scripts: answers the native command channel from the shared
// fake bridge, speaking the channel's wire format, so the page's real transport is exercised.
import { createFakeBridge, rejects } from '../fakeBridge.js'

const CHANNEL = 'dicewick-ipc://localhost/'

function scriptedAnswers(raw) {
  const answers = {}
  for (const [name, value] of Object.entries(raw || {})) {
    answers[name] = value && typeof value === 'object' && '$reject' in value ? rejects(value.$reject) : value
  }
  return answers
}

const fake = createFakeBridge({ answers: scriptedAnswers(window.__fakeAnswers) })
window.__fake = fake

function headersOf(init) {
  const out = {}
  new Headers(init && init.headers).forEach((value, key) => {
    out[key] = value
  })
  return out
}

function json(status, value) {
  return new Response(JSON.stringify(value === undefined ? null : value), {
    status,
    headers: { 'Content-Type': 'application/json' },
  })
}

const realFetch = window.fetch.bind(window)
window.fetch = async (input, init) => {
  const url = typeof input === 'string' ? input : input.url
  if (!url.startsWith(CHANNEL)) return realFetch(input, init)
  const name = decodeURIComponent(url.slice(CHANNEL.length))
  const headers = headersOf(init)
  const type = headers['content-type'] || ''
  let payload
  if (type.startsWith('application/octet-stream')) {
    payload = new Uint8Array(await new Response(init.body).arrayBuffer())
  } else {
    try {
      payload = JSON.parse(init && init.body ? init.body : '{}')
    } catch {
      return json(400, 'invalid args: the argument body is not a JSON object')
    }
    if (!payload || typeof payload !== 'object' || Array.isArray(payload)) {
      return json(400, 'invalid args: the argument body is not a JSON object')
    }
  }
  const { 'content-type': _, ...extra } = headers
  // The program's channel answers in a later task, never inside the caller's own turn (a size
  // request made from a resize observer would otherwise be answered within its delivery).
  await new Promise((resolve) => setTimeout(resolve, 0))
  try {
    const answer = await fake.transport.invoke(name, payload, { headers: extra })
    if (answer instanceof Uint8Array) {
      return new Response(answer, { status: 200, headers: { 'Content-Type': 'application/octet-stream' } })
    }
    return json(200, answer)
  } catch (reason) {
    return json(400, String(reason))
  }
}

window.__cspViolations = []
document.addEventListener('securitypolicyviolation', (event) => {
  window.__cspViolations.push(`${event.violatedDirective} ${event.blockedURI}`)
})
