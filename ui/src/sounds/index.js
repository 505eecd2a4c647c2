// The page's sounds: its one player, the roll cues, and the helpers around them.
import { createSoundPlayer } from './player.js'

export { createSoundPlayer, playerSettings, soundUnavailable } from './player.js'
export { createRollSounds, naturalKind } from './cues.js'
export { audioSeconds } from './audioSeconds.js'

function webViewContext() {
  const AudioContext = globalThis.AudioContext || globalThis.webkitAudioContext
  return AudioContext ? new AudioContext() : null
}

// The context is made on first need and the clips are loaded on the first preload, so a page
// whose sounds are off never pays for either.
export const soundPlayer = createSoundPlayer({
  createContext: webViewContext,
  loadClips: () => import('../assets/clips.js'),
})
