// When a roll's sounds play: hits when the 3D dice are thrown, felt when they rest, a roll sound
// at the reveal of a roll without a throw, then the natural 20 or natural 1 sound.

// "twenty", "one" or null for a finished roll.
export function naturalKind(result) {
  if (result && result.keptNaturalTwenty) return 'twenty'
  if (result && result.keptNaturalOne) return 'one'
  return null
}

const naturalSwitch = { twenty: 'naturalTwenty', one: 'naturalOne' }

// readSwitches() gives the sounds store's switches afresh at every cue.
export function createRollSounds(player, readSwitches) {
  let current = null
  let visible = true
  let muted = false

  const switches = () => {
    try {
      return readSwitches() || {}
    } catch {
      return {}
    }
  }
  const soundsOn = () => !muted && visible && switches().dice === true
  // A player that throws must never break a roll.
  const tell = (name, ...args) => {
    try {
      player[name](...args)
    } catch (error) {
      console.error(error)
    }
  }
  const isCurrent = (roll) => current !== null && current.roll === roll

  return {
    rolled(roll, { held = false, natural = null, dice = 0 } = {}) {
      tell('stopAll')
      current = { roll, held: held === true, natural, dice, thrown: false, revealed: false }
    },
    thrown(roll, pieces) {
      if (!isCurrent(roll) || !current.held) return
      current.thrown = true
      if (soundsOn() && pieces > 0) tell('hits', pieces)
    },
    landed(roll, pieces) {
      if (!isCurrent(roll) || !current.held) return
      if (soundsOn() && pieces > 0) tell('landing', pieces)
    },
    revealed(roll) {
      if (!isCurrent(roll) || current.revealed) return
      current.revealed = true
      if (!soundsOn()) return
      if (!current.thrown && current.dice > 0) tell('roll')
      const kind = current.natural
      if (naturalSwitch[kind] && switches()[naturalSwitch[kind]] === true) tell('natural', kind)
    },
    setVisible(shown) {
      visible = shown === true
      if (visible) {
        if (!muted && switches().dice === true) tell('resume')
      } else {
        tell('suspend')
      }
    },
    mute() {
      muted = true
      tell('stopAll')
    },
  }
}
