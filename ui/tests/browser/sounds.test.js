// The sound player on each engine's own audio decoding (GStreamer in WebKitGTK, the engine the
// program shows its page in): the committed clips, a user's MP3 and WAV, and a sound longer than 5 s.
// Run: xvfb-run -a node --test tests/browser/sounds.test.js   (from ui/)
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { fixturePageIn, inEachEngine } from './engines.js'
import { toneWav } from '../soundBytes.js'

const base64 = (bytes) => Buffer.from(bytes).toString('base64')

// A user's MP3, encoded by lame from a tone.
function mp3Of(seconds, lameArgs) {
  const folder = mkdtempSync(join(tmpdir(), 'dicewick-sound-'))
  try {
    writeFileSync(join(folder, 'in.wav'), toneWav({ seconds, rate: 44100, channels: 2 }))
    execFileSync('lame', ['--quiet', ...lameArgs, join(folder, 'in.wav'), join(folder, 'out.mp3')])
    return readFileSync(join(folder, 'out.mp3'))
  } finally {
    rmSync(folder, { recursive: true, force: true })
  }
}

// The lengths scripts/make_clips.py gives the clips; the encoder's delay and padding, which the
// Xing header's frame count includes, are cut off again by the decoder.
const authored = [0.085, 0.11, 0.125, 0.14, 0.16, 0.175, 0.42, 0.42, 0.42, 0.42]

inEachEngine((engine, { skip, name }) => {
  const fixture = fixturePageIn(engine, 'sound-fixture/index.html', 'soundFixture')

  const run = (method, ...args) =>
    fixture.page.evaluate(([m, a]) => window.soundFixture[m](...a).catch((e) => ({ failed: String(e) })), [method, args])

  test(name('every committed clip decodes to the length it was made with'), { skip }, async () => {
    const clips = await run('clips')
    assert.equal(clips.failed, undefined, clips.failed)
    assert.deepEqual(clips.map((c) => c.pool), [...Array(6).fill('hit'), ...Array(4).fill('surface')])
    for (const [i, clip] of clips.entries()) {
      assert.ok(Math.abs(clip.seconds - authored[i]) < 0.003, `clip ${i}: ${clip.seconds} s, made ${authored[i]} s`)
      assert.ok(clip.header >= clip.seconds && clip.header - clip.seconds < 0.06, `clip ${i}: header ${clip.header} s`)
      assert.equal(clip.channels, 2)
    }
  })

  test(name('a user\'s MP3 and WAV decode to their length'), { skip }, async () => {
    const cases = [
      ['a CBR MP3 with an Info header', mp3Of(1.5, ['-b', '128']), 1.5],
      ['a mono MPEG-2 MP3 at 22.05 kHz', mp3Of(1.2, ['-m', 'm', '--resample', '22.05', '-V', '6']), 1.2],
      ['a mono WAV at 8 kHz', toneWav({ seconds: 0.75 }), 0.75],
    ]
    for (const [name, bytes, seconds] of cases) {
      const answer = await run('decode', base64(bytes))
      assert.equal(answer.ok, true, `${name}: ${answer.message}`)
      assert.ok(Math.abs(answer.seconds - seconds) < 0.06, `${name}: ${answer.seconds} s`)
      assert.ok(Math.abs(answer.kept - answer.seconds) < 1e-6, `${name}: kept ${answer.kept} s`)
    }
  })

  test(name('a 10 s sound is cut to 5 s and still tells its full length'), { skip }, async () => {
    for (const bytes of [toneWav({ seconds: 10 }), mp3Of(10, ['-b', '64'])]) {
      const answer = await run('decode', base64(bytes))
      assert.equal(answer.ok, true, answer.message)
      assert.ok(Math.abs(answer.kept - 5) < 1e-3, `kept ${answer.kept} s`)
      assert.ok(Math.abs(answer.seconds - 10) < 0.06, `told ${answer.seconds} s`)
    }
  })

  test(name('bytes that are not a sound are refused'), { skip }, async () => {
    const answer = await run('decode', base64(new TextEncoder().encode('not a sound at all, only text')))
    assert.equal(answer.ok, false)
  })
})
