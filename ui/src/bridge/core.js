// Framework-level operations of the bridge: invoking commands, the callback table used by
// native events, event subscriptions and the framework's own services.
import { getTransport } from './transport.js'

const callbacks = new Map()
let nextCallback = 1

// The native side evaluates window.__dicewickDispatch(handler, {event, id, payload}) for every
// subscription that matches an emitted event; it must exist before the first subscription.
function dispatch(handler, message) {
  const fn = callbacks.get(handler)
  if (fn) fn(message)
}

if (typeof window !== 'undefined') {
  window.__dicewickDispatch = dispatch
}

function errorText(reason) {
  if (typeof reason === 'string') return reason
  if (reason && typeof reason.message === 'string') return reason.message
  return String(reason)
}

export function invokeCommand(name, args, options) {
  let payload = args
  if (payload === undefined || payload === null) payload = {}
  let pending
  try {
    pending = Promise.resolve(getTransport().invoke(name, payload, options || {}))
  } catch (error) {
    pending = Promise.reject(error)
  }
  return pending.catch((reason) => {
    throw errorText(reason)
  })
}

export function callbackId(fn) {
  const id = nextCallback++
  callbacks.set(id, fn)
  return id
}

export function releaseCallback(id) {
  callbacks.delete(id)
}

// Subscribes the callback number `handler` to `event`; `target` null hears any target.
// Resolves with a function that ends the subscription.
export async function listenEvent(event, handler, target = null) {
  const eventId = await invokeCommand('plugin:event|listen', { event, target, handler })
  return () => unlistenEvent(event, eventId, handler)
}

export function unlistenEvent(event, eventId, handler) {
  if (handler !== undefined) releaseCallback(handler)
  return invokeCommand('plugin:event|unlisten', { event, eventId })
}

// Subscribes `handler` to `event`; the handler gets the payload only.
// Resolves with the unsubscribe function; a failed subscription leaves no page-side handler.
export async function listen(event, handler, target = null) {
  const id = callbackId((message) => handler(message ? message.payload : undefined))
  try {
    return await listenEvent(event, id, target)
  } catch (error) {
    releaseCallback(id)
    throw error
  }
}

export function getAppVersion() {
  return invokeCommand('plugin:app|version', {})
}

export function writeClipboardText(text) {
  return invokeCommand('plugin:clipboard|write_text', { text: String(text) })
}

export function openUrl(url) {
  return invokeCommand('plugin:opener|open_url', { url: String(url) })
}
