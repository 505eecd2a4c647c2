// A stand-in for the web view's audio context: it builds the same graph of nodes, records every
// scheduled change, and lets a test decide how resume, suspend and decoding answer.
//
//   const ctx = createFakeAudioContext({ state: 'suspended' })
//   ctx.resumeWith('hang' | 'refuse' | 'run' | 'no-effect')
//   ctx.sources()   // every clip and oscillator that was started, with its gain node

class Param {
  constructor(value) {
    this.value = value
    this.events = []
  }
  setValueAtTime(value, time) {
    this.events.push(['set', value, time])
  }
  linearRampToValueAtTime(value, time) {
    this.events.push(['linear', value, time])
  }
  exponentialRampToValueAtTime(value, time) {
    this.events.push(['exponential', value, time])
  }
}

export class FakeBuffer {
  constructor(channels, length, sampleRate, label = '') {
    this.numberOfChannels = channels
    this.length = length
    this.sampleRate = sampleRate
    this.label = label
    this.data = Array.from({ length: channels }, (_, c) => Float32Array.from({ length }, (_, i) => c + i / length))
  }
  get duration() {
    return this.length / this.sampleRate
  }
  getChannelData(channel) {
    return this.data[channel]
  }
}

export function createFakeAudioContext({ state = 'running', currentTime = 10, decode } = {}) {
  const nodes = []
  let resumeAnswer = 'run'
  let suspendAnswer = 'run'
  const requests = []

  function node(kind, extra = {}) {
    const made = {
      kind,
      outputs: [],
      connect(target) {
        this.outputs.push(target)
        return target
      },
      ...extra,
    }
    nodes.push(made)
    return made
  }
  function playable(kind, extra) {
    return node(kind, {
      startedAt: null,
      stoppedAt: null,
      stopCalls: 0,
      onended: null,
      start(time) {
        this.startedAt = time
      },
      // stop(time) schedules the end; stop() is stopping it now.
      stop(time) {
        if (time === undefined) this.stopCalls++
        else this.stoppedAt = time
      },
      ...extra,
    })
  }

  const ctx = {
    state,
    currentTime,
    sampleRate: 48000,
    destination: node('destination'),
    nodes,
    requests,
    closeCalls: 0,
    decoded: [],
    createGain: () => node('gain', { gain: new Param(1) }),
    createDynamicsCompressor: () =>
      node('compressor', {
        threshold: new Param(-24),
        knee: new Param(30),
        ratio: new Param(12),
        attack: new Param(0.003),
        release: new Param(0.25),
      }),
    createBufferSource: () => playable('clip', { buffer: null }),
    createOscillator: () => playable('tone', { type: 'sine', frequency: new Param(440) }),
    createBuffer: (channels, length, sampleRate) => new FakeBuffer(channels, length, sampleRate, 'cut'),
    decodeAudioData(arrayBuffer) {
      ctx.decoded.push(arrayBuffer)
      const bytes = new Uint8Array(arrayBuffer)
      try {
        const made = decode ? decode(bytes) : new FakeBuffer(2, 4410, 44100, `clip ${bytes[0]}`)
        return Promise.resolve(made)
      } catch (error) {
        return Promise.reject(error)
      }
    },
    resume() {
      return request('resume', resumeAnswer, 'running')
    },
    suspend() {
      return request('suspend', suspendAnswer, 'suspended')
    },
    close() {
      ctx.closeCalls++
      ctx.state = 'closed'
      return Promise.resolve()
    },
    resumeWith(how) {
      resumeAnswer = how
    },
    suspendWith(how) {
      suspendAnswer = how
    },
    // Every started clip and tone: what it plays, when, and the gain node it feeds.
    sources() {
      return nodes.filter((n) => (n.kind === 'clip' || n.kind === 'tone') && n.startedAt !== null)
        .map((n) => ({ node: n, level: n.outputs[0] }))
    },
    // The chain behind a source's own gain node.
    chainOf(level) {
      const master = level.outputs[0]
      const compressor = master.outputs[0]
      return { master, compressor, end: compressor.outputs[0] }
    },
  }

  function request(kind, how, to) {
    const entry = { kind, how, settled: false }
    requests.push(entry)
    if (how === 'no-effect') return Promise.resolve()
    return new Promise((resolve, reject) => {
      entry.resolve = () => {
        entry.settled = true
        ctx.state = to
        resolve()
      }
      entry.reject = () => {
        entry.settled = true
        reject(new Error('not allowed'))
      }
      if (how === 'run') entry.resolve()
      else if (how === 'refuse') entry.reject()
    })
  }
  return ctx
}

// Random numbers from a list, round and round.
export function scriptedRandom(values) {
  let i = 0
  return () => values[i++ % values.length]
}
