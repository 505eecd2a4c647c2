// After every page test: the views it mounted are unmounted, then the channel gets its own
// transport back, spies and timers are restored and the document is emptied, so no case sees
// what the one before it left behind.
import { afterEach, vi } from 'vitest'
import { enableAutoUnmount } from '@vue/test-utils'
import { resetTransport } from '../src/bridge/transport.js'

// After-hooks run last registered first: this one runs once the views are gone.
afterEach(() => {
  resetTransport()
  vi.restoreAllMocks()
  vi.useRealTimers()
  // Files that run in plain Node have no document.
  if (typeof document === 'undefined') return
  document.body.innerHTML = ''
  for (const name of document.body.getAttributeNames()) document.body.removeAttribute(name)
})
enableAutoUnmount(afterEach)
