// The one way the page reaches the native half. A transport has a single operation,
// invoke(name, payload, options) -> Promise, where payload is a plain object (JSON arguments)
// or raw bytes (Uint8Array / ArrayBuffer) and options.headers adds request headers.
// It resolves with the answer and rejects with the error text.
// Tests swap it with setTransport(); the page itself always uses the native channel below.

const CHANNEL = 'dicewick-ipc://localhost/'

function isBytes(payload) {
  return payload instanceof Uint8Array || payload instanceof ArrayBuffer
}

async function readAnswer(response) {
  const type = (response.headers.get('Content-Type') || '').toLowerCase()
  if (response.ok) {
    if (type.startsWith('application/octet-stream')) {
      return new Uint8Array(await response.arrayBuffer())
    }
    const text = await response.text()
    return text === '' ? null : JSON.parse(text)
  }
  const text = await response.text()
  let reason = text
  try {
    reason = JSON.parse(text)
  } catch {
    // not JSON: the body text itself is the reason
  }
  throw typeof reason === 'string' ? reason : JSON.stringify(reason)
}

export function createChannelTransport(fetchImpl = (...args) => globalThis.fetch(...args)) {
  return {
    async invoke(name, payload, options = {}) {
      const raw = isBytes(payload)
      const init = {
        method: 'POST',
        headers: raw
          ? { ...(options.headers || {}), 'Content-Type': 'application/octet-stream' }
          : { ...(options.headers || {}), 'Content-Type': 'application/json' },
        body: raw ? payload : JSON.stringify(payload ?? {}),
      }
      let response
      try {
        response = await fetchImpl(CHANNEL + encodeURIComponent(name), init)
      } catch (error) {
        throw `The command channel is not reachable: ${error && error.message ? error.message : String(error)}`
      }
      return readAnswer(response)
    },
  }
}

let current = createChannelTransport()

export function setTransport(transport) {
  if (!transport || typeof transport.invoke !== 'function') {
    throw new TypeError('A transport needs an invoke(name, payload, options) function')
  }
  current = transport
}

export function resetTransport() {
  current = createChannelTransport()
}

export function getTransport() {
  return current
}
