// The committed clips module is what scripts/make_clips.py makes, and each clip is the kind of
// file the player expects: an ID3v2.3 tag, then an MPEG-1 Layer III frame at 44.1 kHz in stereo
// carrying a Xing header.
import { execFileSync } from 'node:child_process'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import { HIT_CLIPS, SURFACE_CLIPS } from './clips.js'
import { audioSeconds } from '../sounds/audioSeconds.js'
import { dataUrlBytes } from '../sounds/player.js'

// A string, not a URL object: the test window brings its own URL class.
const script = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'scripts', 'make_clips.py')

function describeClip(url) {
  const bytes = dataUrlBytes(url)
  const tagSize = ((bytes[6] & 127) << 21) | ((bytes[7] & 127) << 14) | ((bytes[8] & 127) << 7) | (bytes[9] & 127)
  const frame = 10 + tagSize
  const text = (at, n) => String.fromCharCode(...bytes.subarray(at, at + n))
  return {
    prefix: url.slice(0, url.indexOf(',') + 1),
    tag: [text(0, 3), bytes[3], bytes[4]],
    // sync, MPEG-1, Layer III; 44.1 kHz; not mono
    frame: [bytes[frame], bytes[frame + 1] & 0xfe, (bytes[frame + 2] >> 2) & 3, bytes[frame + 3] >> 6 !== 3],
    xing: text(frame + 36, 4),
    seconds: audioSeconds(bytes),
  }
}

describe('the clips module', () => {
  it('is what the script makes from its sources', () => {
    const out = execFileSync('python3', [script, '--check'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] })
    expect(out).toContain('matches')
  }, 60_000)

  it.each([
    ['hit', HIT_CLIPS, 6, [0.08, 0.23]],
    ['surface', SURFACE_CLIPS, 4, [0.42, 0.48]],
  ])('holds the %s clips as MP3 data addresses of the right length', (_, clips, count, [shortest, longest]) => {
    expect(clips).toHaveLength(count)
    for (const url of clips) {
      const clip = describeClip(url)
      expect(clip).toMatchObject({
        prefix: 'data:audio/mpeg;base64,',
        tag: ['ID3', 3, 0],
        frame: [0xff, 0xfa, 0, true],
        xing: 'Xing',
      })
      expect(clip.seconds).toBeGreaterThanOrEqual(shortest)
      expect(clip.seconds).toBeLessThanOrEqual(longest)
    }
  })
})
