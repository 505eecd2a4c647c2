// Runs the sound player on the web view's own audio context and decoder: the committed clips,
// a user's MP3 and WAV, and what the player makes of a sound longer than 5 s.
import { createSoundPlayer, dataUrlBytes } from '../../../src/sounds/player.js'
import { audioSeconds } from '../../../src/sounds/audioSeconds.js'

const loadClips = () => import('../../../src/assets/clips.js')
const player = createSoundPlayer({ createContext: () => new AudioContext(), loadClips })
const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0))

window.soundFixture = {
  // Every clip decoded by the web view itself, beside the length its Xing header tells.
  async clips() {
    const { HIT_CLIPS, SURFACE_CLIPS } = await loadClips()
    const out = []
    for (const [pool, urls] of [['hit', HIT_CLIPS], ['surface', SURFACE_CLIPS]]) {
      for (const url of urls) {
        const bytes = dataUrlBytes(url)
        const { buffer, seconds } = await player.decode(bytes)
        out.push({ pool, seconds, header: audioSeconds(bytes), channels: buffer.numberOfChannels })
      }
    }
    return out
  },
  async decode(base64) {
    try {
      const bytes = fromBase64(base64)
      const { buffer, seconds } = await player.decode(bytes)
      return { ok: true, seconds, kept: buffer.duration, channels: buffer.numberOfChannels, intact: bytes.length }
    } catch (error) {
      return { ok: false, message: String(error && error.message) }
    }
  },
}
