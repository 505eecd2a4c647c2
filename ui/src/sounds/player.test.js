import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createSoundPlayer, dataUrlBytes } from './player.js'
import { FakeBuffer, createFakeAudioContext, scriptedRandom } from '../../tests/fakeAudio.js'

// Clips whose one byte names them: hits 1 to 6, surfaces 11 to 14.
const url = (byte) => `data:audio/mpeg;base64,${btoa(String.fromCharCode(byte))}`
const clips = (hits = 6, surfaces = 4) => ({
  HIT_CLIPS: Array.from({ length: hits }, (_, i) => url(i + 1)),
  SURFACE_CLIPS: Array.from({ length: surfaces }, (_, i) => url(11 + i)),
})
const label = (byte) => `clip ${byte}`

async function ready({ random = scriptedRandom([0.5]), ctx = createFakeAudioContext(), pools = clips(), loadClips } = {}) {
  const player = createSoundPlayer({ random, createContext: () => ctx, loadClips: loadClips ?? (async () => pools) })
  await player.preload()
  return { player, ctx }
}

const round = (n) => Math.round(n * 1e6) / 1e6
// What started: clip label or wave type, start time after "now" (10), gain.
function played(ctx) {
  return ctx.sources().map(({ node, level }) => [
    node.kind === 'clip' ? node.buffer.label : node.type,
    round(node.startedAt - ctx.currentTime),
    round(level.gain.value),
  ])
}

describe('graph and layers', () => {
  it('sends every sound through one master gain of 0.8 and the compressor to the output', async () => {
    const { player, ctx } = await ready()
    player.hits(1)
    player.roll()
    const levels = ctx.sources().map((s) => s.level)
    expect(levels).toHaveLength(3)
    const chains = levels.map((level) => ctx.chainOf(level))
    expect(new Set(chains.map((c) => c.master)).size).toBe(1)
    const { master, compressor, end } = chains[0]
    expect(master.gain.value).toBe(0.8)
    expect([compressor.threshold, compressor.knee, compressor.ratio, compressor.attack, compressor.release].map((p) => p.value))
      .toEqual([-6, 0, 20, 0.002, 0.15])
    expect(end).toBe(ctx.destination)
    expect(ctx.nodes.filter((n) => n.kind === 'compressor')).toHaveLength(1)
  })

  it.each([
    ['hits with 1 die', (p) => p.hits(1), [['hit', 0, 0.55]]],
    ['hits with 10 dice: a second layer 45 to 85 ms later', (p) => p.hits(10), [['hit', 0, 0.9], ['hit', 0.065, 0.72]]],
    ['hits with 2 dice', (p) => p.hits(2), [['hit', 0, 0.6], ['hit', 0.065, 0.48]]],
    ['landing with 2 dice', (p) => p.landing(2), [['surface', 0, 0.65]]],
    ['landing with 3 dice adds a hit', (p) => p.landing(3), [['surface', 0, 0.7], ['hit', 0.045, 0.45]]],
    ['landing with 20 dice', (p) => p.landing(20), [['surface', 0, 0.9], ['hit', 0.045, 0.45]]],
    ['a roll without a throw', (p) => p.roll(), [['surface', 0, 0.6], ['hit', 0.045, 0.5]]],
  ])('%s', async (_, make, expected) => {
    const { player, ctx } = await ready()
    make(player)
    const kind = (name) => (Number(name.slice(5)) > 10 ? 'surface' : 'hit')
    expect(played(ctx).map(([name, at, gain]) => [kind(name), at, gain])).toEqual(expected)
  })

  it('synthesises the natural 20 chime and the natural 1 thud', async () => {
    const { player, ctx } = await ready()
    player.natural('twenty')
    player.natural('one')
    const tones = ctx.sources().map(({ node, level }) => ({
      type: node.type,
      frequency: node.frequency.events.map(([kind, value, at]) => [kind, value, round(at - 10)]),
      gain: level.gain.events.map(([kind, value, at]) => [kind, value, round(at - 10)]),
      stop: round(node.stoppedAt - 10),
    }))
    const envelope = (start, duration, peak) => [
      ['set', 0.0001, start], ['exponential', peak, round(start + 0.008)], ['exponential', 0.0001, round(start + duration)]]
    expect(tones).toEqual([
      { type: 'sine', frequency: [['set', 1318.5, 0]], gain: envelope(0, 0.9, 0.2), stop: 0.95 },
      { type: 'sine', frequency: [['set', 2637, 0]], gain: envelope(0, 0.35, 0.05), stop: 0.4 },
      { type: 'sine', frequency: [['set', 1975.5, 0.09]], gain: envelope(0.09, 0.9, 0.18), stop: 1.04 },
      { type: 'triangle', frequency: [['set', 196, 0], ['exponential', 98, 0.7]], gain: envelope(0, 0.7, 0.35), stop: 0.75 },
      { type: 'sine', frequency: [['set', 98, 0], ['exponential', 82.4, 0.8]], gain: envelope(0, 0.8, 0.25), stop: 0.85 },
    ])
  })

  it('plays a custom natural sound at 0.9 for at most 5 s, fading over the last 0.3 s, and goes back to the chime', async () => {
    const { player, ctx } = await ready()
    const own = new FakeBuffer(1, 48000 * 5, 48000, 'own')
    player.setCustom('twenty', own)
    player.natural('twenty')
    const [{ node, level }] = ctx.sources()
    expect([node.buffer, node.startedAt, node.stoppedAt, level.gain.value]).toEqual([own, 10, 15, 0.9])
    expect(level.gain.events).toEqual([['set', 0.9, 14.7], ['linear', 0, 15]])
    player.setCustom('twenty', null)
    player.natural('twenty')
    expect(ctx.sources().slice(1).map((s) => s.node.type)).toEqual(['sine', 'sine', 'sine'])
    player.natural('thirteen')
    expect(ctx.sources()).toHaveLength(4)
  })
})

describe('clip pools', () => {
  it.each([
    ['the same random number every time', [0.5], [4, 5, 4, 5, 4, 5], [13, 14, 13, 14, 13, 14]],
    ['varied random numbers', [0.5, 0.99, 0.99, 0.99, 0, 0.0001, 0.34, 0.34], null, null],
  ])('never plays the same clip twice in a row from a pool (%s)', async (_, values, hitBytes, surfaceBytes) => {
    const { player, ctx } = await ready({ random: scriptedRandom(values) })
    for (let i = 0; i < 6; i++) player.landing(3) // a surface, then a hit, each time
    const picks = played(ctx).map(([name]) => name)
    const surfaces = picks.filter((_, i) => i % 2 === 0)
    const hits = picks.filter((_, i) => i % 2 === 1)
    for (const pool of [hits, surfaces]) pool.slice(1).forEach((name, i) => expect(name).not.toBe(pool[i]))
    if (hitBytes) expect([hits, surfaces]).toEqual([hitBytes.map(label), surfaceBytes.map(label)])
  })

  it('plays a pool of one clip every time and leaves a layer of an empty pool silent', async () => {
    const { player, ctx } = await ready({ pools: clips(1, 0) })
    player.roll()
    player.roll()
    expect(played(ctx).map(([name]) => name)).toEqual([label(1), label(1)])
  })

  it('decodes the hit clips, then the surface clips, once, leaving out one that fails', async () => {
    const ctx = createFakeAudioContext({
      decode: (bytes) => {
        if (bytes[0] === 3) throw new Error('bad clip')
        return new FakeBuffer(2, 100, 44100, label(bytes[0]))
      },
    })
    const loadClips = vi.fn(async () => clips())
    const { player } = await ready({ ctx, loadClips })
    await player.preload()
    expect(loadClips).toHaveBeenCalledTimes(1)
    expect(ctx.decoded.map((b) => new Uint8Array(b)[0])).toEqual([1, 2, 3, 4, 5, 6, 11, 12, 13, 14])
    for (let i = 0; i < 12; i++) player.hits(1)
    expect(new Set(played(ctx).map(([name]) => name)).has(label(3))).toBe(false)
  })

  it('stays silent when the clips cannot be loaded', async () => {
    const { player, ctx } = await ready({ loadClips: async () => { throw new Error('no asset') } })
    player.hits(4)
    player.roll()
    expect(ctx.sources()).toEqual([])
  })

  it('reads a data address after its first comma', () => {
    expect(Array.from(dataUrlBytes('data:audio/mpeg;base64,AAEC/w=='))).toEqual([0, 1, 2, 255])
  })
})

// A player whose context starts suspended and answers resume requests as given.
function suspended(how) {
  const ctx = createFakeAudioContext({ state: 'suspended' })
  ctx.resumeWith(how)
  return ready({ ctx })
}

describe('the context', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  it('plays a sound once a suspended context has resumed, unless stopAll came first', async () => {
    const { player, ctx } = await suspended('hang')
    player.roll()
    ctx.requests[0].resolve()
    await vi.advanceTimersByTimeAsync(0)
    expect(ctx.sources()).toHaveLength(2)

    ctx.state = 'suspended'
    player.hits(1)
    player.stopAll()
    ctx.requests.at(-1).resolve()
    await vi.advanceTimersByTimeAsync(0)
    expect(ctx.sources()).toHaveLength(2)
  })

  it('asks the held-back context to resume once for many rolls, and plays only the last roll once it runs', async () => {
    const { player, ctx } = await suspended('hang')
    for (let i = 0; i < 50; i++) {
      player.stopAll()
      player.roll()
    }
    expect(ctx.requests.filter((r) => r.kind === 'resume')).toHaveLength(1)
    ctx.requests[0].resolve()
    await vi.advanceTimersByTimeAsync(0)
    expect(ctx.sources()).toHaveLength(2)
  })

  it('plays a sound that waited long for the context once it runs', async () => {
    const { player, ctx } = await suspended('hang')
    player.roll()
    await vi.advanceTimersByTimeAsync(5000)
    ctx.requests[0].resolve()
    await vi.advanceTimersByTimeAsync(0)
    expect(ctx.sources()).toHaveLength(2)
  })

  it('keeps one resume or suspend at a time, gives up on one after 2 s and then waits for a gesture', async () => {
    const ctx = createFakeAudioContext({ state: 'suspended' })
    ctx.resumeWith('hang')
    const player = createSoundPlayer({ createContext: () => ctx, loadClips: async () => clips() })
    await player.preload()
    player.resume()
    player.resume()
    player.suspend()
    expect(ctx.requests.map((r) => r.kind)).toEqual(['resume'])
    await vi.advanceTimersByTimeAsync(1999)
    expect(ctx.requests).toHaveLength(1)
    // Unanswered for 2 s counts as refused; the wanted state is "suspended" and already so.
    await vi.advanceTimersByTimeAsync(1)
    expect(ctx.requests).toHaveLength(1)

    player.resume()
    expect(ctx.requests.map((r) => r.kind)).toEqual(['resume', 'resume'])
    await vi.advanceTimersByTimeAsync(2000)
    // Blocked: nothing more on its own, however often the state is looked at.
    player.suspend()
    await vi.advanceTimersByTimeAsync(5000)
    expect(ctx.requests).toHaveLength(2)

    ctx.resumeWith('run')
    player.resume()
    await vi.advanceTimersByTimeAsync(0)
    expect(ctx.state).toBe('running')
    player.suspend()
    await vi.advanceTimersByTimeAsync(0)
    expect([ctx.requests.map((r) => r.kind), ctx.state]).toEqual([['resume', 'resume', 'resume', 'suspend'], 'suspended'])
  })

  it('sets the blocked flag on a refused resume and lets a gesture try again', async () => {
    const { player, ctx } = await suspended('refuse')
    player.unlock()
    await vi.advanceTimersByTimeAsync(0)
    player.suspend()
    player.resume()
    // resume() itself clears the flag once; then a refusal blocks again.
    await vi.advanceTimersByTimeAsync(0)
    const before = ctx.requests.length
    await vi.advanceTimersByTimeAsync(10_000)
    expect(ctx.requests.length).toBe(before)
    ctx.resumeWith('run')
    player.unlock()
    await vi.advanceTimersByTimeAsync(0)
    expect(ctx.state).toBe('running')
  })

  it('does not spin when a resume answers without starting the context', async () => {
    const { player, ctx } = await suspended('no-effect')
    const before = ctx.requests.length
    player.resume()
    await vi.advanceTimersByTimeAsync(100)
    expect(ctx.requests).toHaveLength(before + 1)
  })

  it('starts a suspended context when it preloads on a shown popover, so the first roll plays at once', async () => {
    const { player, ctx } = await suspended('run')
    expect([ctx.requests.map((r) => r.kind), ctx.state]).toEqual([['resume'], 'running'])
    player.roll()
    expect(ctx.sources()).toHaveLength(2)
  })

  it('leaves the context suspended when it preloads while hidden, and starts it on the next show', async () => {
    const ctx = createFakeAudioContext({ state: 'suspended' })
    const player = createSoundPlayer({ createContext: () => ctx, loadClips: async () => clips() })
    player.suspend()
    await player.preload()
    expect(ctx.requests).toEqual([])
    player.resume()
    await vi.advanceTimersByTimeAsync(0)
    expect([ctx.requests.map((r) => r.kind), ctx.state]).toEqual([['resume'], 'running'])
  })

  it('lets the sounds of a roll wait on the resume asked at preload rather than asking again', async () => {
    const { player, ctx } = await suspended('hang')
    player.roll()
    player.natural('twenty')
    expect(ctx.requests.map((r) => r.kind)).toEqual(['resume'])
    ctx.requests[0].resolve()
    await vi.advanceTimersByTimeAsync(0)
    expect(ctx.sources()).toHaveLength(5)
  })

  it('asks again inside a gesture while an earlier resume still waits', async () => {
    const { player, ctx } = await suspended('hang')
    player.resume()
    player.unlock()
    expect(ctx.requests.map((r) => r.kind)).toEqual(['resume', 'resume'])
  })

  it('stops every playing sound and suspends when asked to', async () => {
    const { player, ctx } = await ready()
    player.natural('twenty')
    player.hits(3)
    const [tone] = ctx.sources()
    tone.node.onended()
    player.suspend()
    await vi.advanceTimersByTimeAsync(0)
    expect(ctx.sources().map((s) => s.node.stopCalls)).toEqual([0, 1, 1, 1, 1])
    expect(ctx.state).toBe('suspended')
  })

  it('closes once; afterwards it is silent and makes no new context', async () => {
    const made = []
    const player = createSoundPlayer({
      createContext: () => {
        const ctx = createFakeAudioContext()
        made.push(ctx)
        return ctx
      },
      loadClips: async () => clips(),
    })
    await player.preload()
    player.natural('one')
    player.close()
    player.close()
    player.hits(2)
    player.natural('twenty')
    player.unlock()
    await expect(player.decode(new Uint8Array(4))).rejects.toThrow('Sound is not available.')
    expect(made).toHaveLength(1)
    expect([made[0].closeCalls, made[0].sources().length, made[0].sources()[0].node.stopCalls]).toEqual([1, 2, 1])
  })

  it('leaves every call silent and harmless when no context can ever be made', async () => {
    const loadClips = vi.fn(async () => clips())
    const player = createSoundPlayer({ createContext: () => { throw new Error('no audio device') }, loadClips })
    await player.preload()
    for (const call of [() => player.hits(3), () => player.landing(3), () => player.roll(), () => player.natural('one'),
      () => player.unlock(), () => player.resume(), () => player.suspend(), () => player.stopAll(), () => player.close()]) {
      expect(call).not.toThrow()
    }
    expect(loadClips).not.toHaveBeenCalled()
    await expect(player.decode(new Uint8Array(4))).rejects.toThrow('Sound is not available.')
  })
})

describe('decode', () => {
  it.each([
    ['cuts a 10 s sound to its first 5 s and tells the full length', 441000, 44100, 220500, 10],
    ['keeps a 3 s sound whole', 144000, 48000, 144000, 3],
    ['keeps exactly 5 s whole', 240000, 48000, 240000, 5],
  ])('%s', async (_, length, rate, kept, seconds) => {
    const long = new FakeBuffer(2, length, rate, 'long')
    const ctx = createFakeAudioContext({ decode: () => long })
    const player = createSoundPlayer({ createContext: () => ctx, loadClips: async () => clips() })
    const bytes = Uint8Array.of(1, 2, 3)
    const { buffer, seconds: told } = await player.decode(bytes)
    expect([buffer.length, buffer.sampleRate, buffer.numberOfChannels, told]).toEqual([kept, rate, 2, seconds])
    if (kept < length) {
      expect(buffer).not.toBe(long)
      expect(Array.from(buffer.getChannelData(1).subarray(kept - 2))).toEqual(Array.from(long.getChannelData(1).subarray(kept - 2, kept)))
    }
    // The web view decoded a copy: the caller's bytes are still there.
    expect(ctx.decoded[0]).not.toBe(bytes.buffer)
    expect(Array.from(bytes)).toEqual([1, 2, 3])
  })

  it('answers a decoding failure as a rejection', async () => {
    const ctx = createFakeAudioContext({ decode: () => { throw new Error('EncodingError') } })
    const player = createSoundPlayer({ createContext: () => ctx, loadClips: async () => clips() })
    await expect(player.decode(new Uint8Array(8))).rejects.toThrow('EncodingError')
  })
})
