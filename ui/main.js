// A minimal page that proves the embedding and the command channel. The
// real page shell replaces it; ui/bridge/transport.js follows the same wire
// format (documented in src/platform/gtk/command_channel.hpp).

const CHANNEL = 'dicewick-ipc://localhost/'

// Calls a native command. `args` is an object, or bytes (Uint8Array or
// ArrayBuffer) for the upload commands; `headers` adds request headers.
export async function invoke(name, args = {}, headers = {}) {
  const raw = args instanceof ArrayBuffer || ArrayBuffer.isView(args)
  const response = await fetch(CHANNEL + encodeURIComponent(name), {
    method: 'POST',
    headers: { 'Content-Type': raw ? 'application/octet-stream' : 'application/json', ...headers },
    body: raw ? args : JSON.stringify(args ?? {}),
  })
  const type = response.headers.get('Content-Type') || ''
  if (!response.ok) {
    const text = await response.text()
    try {
      throw JSON.parse(text)
    } catch (error) {
      throw typeof error === 'string' ? error : text
    }
  }
  if (type.startsWith('application/octet-stream')) return new Uint8Array(await response.arrayBuffer())
  return response.json()
}

// Native events: the native side calls window.__dicewickDispatch(handler,
// {event, id, payload}) for every subscription of an emitted event.
const handlers = new Map()
let nextHandler = 1

window.__dicewickDispatch = (handler, message) => {
  const callback = handlers.get(handler)
  if (callback) callback(message)
}

export async function listen(event, callback, target = null) {
  const handler = nextHandler++
  handlers.set(handler, (message) => callback(message.payload))
  const eventId = await invoke('plugin:event|listen', { event, target, handler })
  return async () => {
    handlers.delete(handler)
    await invoke('plugin:event|unlisten', { event, eventId })
  }
}

window.__dicewick = { invoke, listen }

async function start() {
  const status = document.getElementById('status')
  try {
    const version = await invoke('plugin:app|version')
    status.textContent = `Dicewick ${version}`
    document.body.dataset.ready = 'true'
  } catch (error) {
    status.textContent = `Dicewick: ${error}`
  }
}

start()
