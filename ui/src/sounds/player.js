// The sound player: one audio context, one master chain, two pools of decoded dice clips, the
// synthesised chime and thud and the user's own natural sounds. Nothing here fails loudly: a
// sound that cannot be made is simply not heard.

export const playerSettings = Object.freeze({
  masterGain: 0.8,
  compressor: Object.freeze({ threshold: -6, knee: 0, ratio: 20, attack: 0.002, release: 0.15 }),
  layerOffset: 0.045,
  settleMs: 2000,
  customSeconds: 5,
  fadeSeconds: 0.3,
})

export const soundUnavailable = 'Sound is not available.'

// Bytes of a data address's base64 content (everything after its first comma).
export function dataUrlBytes(url) {
  const binary = atob(url.slice(url.indexOf(',') + 1))
  const bytes = new Uint8Array(binary.length)
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i)
  return bytes
}

// decodeAudioData with either its promise or its callbacks (older engines answer only through those).
function decodeAudio(context, arrayBuffer) {
  return new Promise((resolve, reject) => {
    const answer = context.decodeAudioData(arrayBuffer, resolve, reject)
    if (answer && typeof answer.then === 'function') answer.then(resolve, reject)
  })
}

function quietly(fn) {
  try {
    fn()
  } catch {
    // Audio never fails loudly.
  }
}

export function createSoundPlayer({
  random = Math.random,
  createContext,
  loadClips,
  setTimer = (fn, ms) => setTimeout(fn, ms),
  clearTimer = (id) => clearTimeout(id),
} = {}) {
  const s = playerSettings
  let context // undefined: not made yet; null: none (closed, or it cannot be made)
  let master = null
  const pools = { hits: [], surfaces: [] }
  const lastPicked = { hits: -1, surfaces: -1 }
  const custom = { twenty: null, one: null }
  const playing = new Set()
  let waiting = [] // the current roll's sounds, until the context runs
  let resuming = null // the resume request they wait for
  let wanted = 'running'
  let busy = false
  let blocked = false
  // A suspend that settled with the context still running is not asked again on its own.
  let suspendStuck = false
  let closed = false
  let preloaded = false

  function audioContext() {
    if (closed) return null
    if (context === undefined) {
      try {
        context = createContext() || null
      } catch {
        context = null
      }
    }
    if (context && context.state === 'closed') context = null
    return context
  }

  function output(ctx) {
    if (!master) {
      const gain = ctx.createGain()
      gain.gain.value = s.masterGain
      const compressor = ctx.createDynamicsCompressor()
      for (const [name, value] of Object.entries(s.compressor)) compressor[name].value = value
      gain.connect(compressor)
      compressor.connect(ctx.destination)
      master = gain
    }
    return master
  }

  function track(source) {
    playing.add(source)
    source.onended = () => playing.delete(source)
  }

  function pick(name) {
    const pool = pools[name]
    if (!pool.length) return null
    let index = Math.min(pool.length - 1, Math.floor(random() * pool.length))
    if (pool.length > 1 && index === lastPicked[name]) index = (index + 1) % pool.length
    lastPicked[name] = index
    return pool[index]
  }

  function playClip(ctx, buffer, start, gain, end) {
    if (!buffer) return
    const source = ctx.createBufferSource()
    source.buffer = buffer
    const level = ctx.createGain()
    level.gain.value = gain
    if (end !== undefined) {
      level.gain.setValueAtTime(gain, Math.max(start, end - s.fadeSeconds))
      level.gain.linearRampToValueAtTime(0, end)
    }
    source.connect(level)
    level.connect(output(ctx))
    track(source)
    source.start(start)
    if (end !== undefined) source.stop(end)
  }

  function playTone(ctx, type, from, to, start, duration, peak) {
    const oscillator = ctx.createOscillator()
    oscillator.type = type
    oscillator.frequency.setValueAtTime(from, start)
    if (to !== from) oscillator.frequency.exponentialRampToValueAtTime(to, start + duration)
    const level = ctx.createGain()
    level.gain.setValueAtTime(0.0001, start)
    level.gain.exponentialRampToValueAtTime(peak, start + 0.008)
    level.gain.exponentialRampToValueAtTime(0.0001, start + duration)
    oscillator.connect(level)
    level.connect(output(ctx))
    track(oscillator)
    oscillator.start(start)
    oscillator.stop(start + duration + 0.05)
  }

  // Plays at once when the context runs, else once it has resumed, unless stopAll came first.
  // The web view may hold a context back until a gesture and then take a while to start its
  // output: a sound waits for that rather than being lost. One resume request serves every
  // waiting sound, and only the current roll's sounds wait: a web view that holds the context
  // back keeps each unanswered request, and with it the sound it would have played, for ever.
  function play(make) {
    const ctx = audioContext()
    if (!ctx) return
    const now = () => quietly(() => make(ctx, ctx.currentTime))
    if (ctx.state === 'running') {
      now()
      return
    }
    waiting.push(now)
    if (resuming) return
    let resumed
    try {
      resumed = Promise.resolve(ctx.resume())
    } catch {
      waiting = []
      return
    }
    waitFor(ctx, resumed)
  }

  // The waiting sounds play once this resume request is answered, however late.
  function waitFor(ctx, resumed) {
    resuming = resumed
    const answered = () => {
      if (resuming === resumed) resuming = null
      playWaiting(ctx)
    }
    resumed.then(answered, answered)
  }

  function playWaiting(ctx) {
    if (closed || ctx.state !== 'running') return
    const sounds = waiting
    waiting = []
    for (const sound of sounds) sound()
  }

  // Brings the context to the wanted state, one request at a time.
  function keepState() {
    const ctx = context
    if (!ctx || closed || busy) return
    if (wanted === 'running' && ctx.state !== 'running' && !blocked) request(ctx, 'resume')
    else if (wanted === 'suspended' && ctx.state === 'running' && !suspendStuck) request(ctx, 'suspend')
  }

  function request(ctx, kind) {
    busy = true
    let settled = false
    let timer = null
    const settle = () => {
      if (settled) return
      settled = true
      clearTimer(timer)
      busy = false
      // A resume that left the context stopped (refused, timed out, or answered without effect)
      // waits for a user gesture; asking again at once would only spin.
      if (kind === 'resume' && ctx.state !== 'running') blocked = true
      if (kind === 'suspend' && ctx.state === 'running') suspendStuck = true
      if (kind === 'resume') playWaiting(ctx)
      keepState()
    }
    timer = setTimer(settle, s.settleMs)
    let answer
    try {
      answer = Promise.resolve(ctx[kind]())
    } catch {
      settle()
      return
    }
    answer.then(settle, settle)
    if (kind === 'resume') waitFor(ctx, answer)
  }

  function stopAll() {
    waiting = []
    for (const source of playing) quietly(() => source.stop())
    playing.clear()
  }

  async function decodeClips(ctx, urls) {
    const decoded = []
    for (const url of Array.isArray(urls) ? urls : []) {
      try {
        decoded.push(await decodeAudio(ctx, dataUrlBytes(url).buffer))
      } catch {
        // A clip that cannot be decoded is left out of its pool.
      }
    }
    return decoded
  }

  const sounds = {
    hits(n) {
      play((ctx, now) => {
        const gain = Math.min(0.9, 0.5 + 0.05 * n)
        playClip(ctx, pick('hits'), now, gain)
        if (n > 1) playClip(ctx, pick('hits'), now + s.layerOffset + random() * 0.04, 0.8 * gain)
      })
    },
    landing(n) {
      play((ctx, now) => {
        playClip(ctx, pick('surfaces'), now, Math.min(0.9, 0.55 + 0.05 * n))
        if (n >= 3) playClip(ctx, pick('hits'), now + s.layerOffset, 0.45)
      })
    },
    roll() {
      play((ctx, now) => {
        playClip(ctx, pick('surfaces'), now, 0.6)
        playClip(ctx, pick('hits'), now + s.layerOffset, 0.5)
      })
    },
    natural(kind) {
      if (kind !== 'twenty' && kind !== 'one') return
      play((ctx, now) => {
        const own = custom[kind]
        if (own) {
          playClip(ctx, own, now, 0.9, now + s.customSeconds)
        } else if (kind === 'twenty') {
          playTone(ctx, 'sine', 1318.5, 1318.5, now, 0.9, 0.2)
          playTone(ctx, 'sine', 2637, 2637, now, 0.35, 0.05)
          playTone(ctx, 'sine', 1975.5, 1975.5, now + 0.09, 0.9, 0.18)
        } else {
          playTone(ctx, 'triangle', 196, 98, now, 0.7, 0.35)
          playTone(ctx, 'sine', 98, 82.4, now, 0.8, 0.25)
        }
      })
    },
  }

  return {
    ...sounds,
    async preload() {
      if (preloaded) return
      const ctx = audioContext()
      if (!ctx) return
      preloaded = true
      // The web view starts its audio output only when the context first runs, and the sound
      // played while it starts is late or lost: start it now, on the popover's show, not at the
      // first roll. Hidden, the context is suspended again.
      keepState()
      let clips
      try {
        clips = await loadClips()
      } catch {
        return
      }
      pools.hits.push(...(await decodeClips(ctx, clips && clips.HIT_CLIPS)))
      pools.surfaces.push(...(await decodeClips(ctx, clips && clips.SURFACE_CLIPS)))
    },
    unlock() {
      blocked = false
      suspendStuck = false
      // Inside the gesture itself: a resume still waiting from before the gesture may never be
      // let through, so ask again now, while the web view allows it.
      const ctx = context
      if (busy && ctx && !closed && wanted === 'running' && ctx.state !== 'running') {
        quietly(() => Promise.resolve(ctx.resume()).catch(() => {}))
      }
      keepState()
    },
    setCustom(kind, buffer) {
      if (kind === 'twenty' || kind === 'one') custom[kind] = buffer || null
    },
    async decode(bytes) {
      const ctx = audioContext()
      if (!ctx) throw new Error(soundUnavailable)
      // The web view takes over the buffer it decodes: keep the caller's bytes usable.
      const view = bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
      const copy = view.slice()
      const buffer = await decodeAudio(ctx, copy.buffer)
      const seconds = buffer.length / buffer.sampleRate
      const limit = Math.round(s.customSeconds * buffer.sampleRate)
      if (buffer.length <= limit) return { buffer, seconds }
      const cut = ctx.createBuffer(buffer.numberOfChannels, limit, buffer.sampleRate)
      for (let channel = 0; channel < buffer.numberOfChannels; channel++) {
        cut.getChannelData(channel).set(buffer.getChannelData(channel).subarray(0, limit))
      }
      return { buffer: cut, seconds }
    },
    suspend() {
      stopAll()
      wanted = 'suspended'
      suspendStuck = false
      keepState()
    },
    resume() {
      wanted = 'running'
      blocked = false
      keepState()
    },
    close() {
      if (closed) return
      stopAll()
      closed = true
      waiting = []
      const ctx = context
      context = null
      master = null
      pools.hits.length = 0
      pools.surfaces.length = 0
      if (ctx) quietly(() => Promise.resolve(ctx.close()).catch(() => {}))
    },
    stopAll,
  }
}
