// What follows each roll: the dice store, the roll sound cues, then sharing, hear of it synchronously,
// before anything renders; once the result is revealed it sounds, is shared and is announced through
// the live region. Texts the announcer store speaks are announced there too, emptied first so a
// repeated text is read again.
import { nextTick, ref, watch } from 'vue'
import { useAnnouncerStore } from '../stores/announcer.js'
import { useRollRequestsStore } from '../stores/rollRequests.js'
import { useRollsStore } from '../stores/rolls.js'
import { useNavigationStore } from '../stores/navigation.js'
import { useDiceStore } from '../stores/dice.js'
import { useShareStore } from '../stores/share.js'
import { spokenResult } from '../roll/resultTexts.js'
import { naturalKind } from '../sounds/index.js'
import { systemReducedMotion } from './reducedMotion.js'

// cues: the roll sound cues.
export function useRollFanOut({ cues }) {
  const announcer = useAnnouncerStore()
  const requests = useRollRequestsStore()
  const rolls = useRollsStore()
  const navigation = useNavigationStore()
  const dice = useDiceStore()
  const share = useShareStore()
  const liveText = ref('')

  watch(
    () => rolls.rollCount,
    (count) => {
      requests.clearLinkNotUnderstood()
      const last = rolls.last
      const diceCount = last ? last.dice.length : 0
      dice.rolled(count, diceCount > 0, {
        reducedMotion: systemReducedMotion(),
        diceInView: navigation.view === 'quick' || navigation.view === 'builder',
      })
      // The dice store has decided whether the result is held back before the cues ask.
      cues.rolled(count, { held: dice.heldRoll === count, natural: last ? naturalKind(last) : null, dice: diceCount })
      share.rolled(count, last)
    },
    { flush: 'sync' },
  )

  watch(
    () => navigation.view,
    (view) => {
      if (view !== 'quick') dice.unwatched()
    },
  )

  // A result held back by the 3D throw is announced once it shows.
  watch(
    () => [rolls.rollCount, dice.resultHidden],
    ([count, hidden]) => {
      liveText.value = ''
      if (hidden || count === 0) return
      cues.revealed(count)
      share.revealed(count)
      nextTick(() => {
        if (rolls.rollCount === count && !dice.resultHidden) liveText.value = rolls.last ? spokenResult(rolls.last) : ''
      })
    },
  )

  watch(
    () => announcer.spoken,
    (spoken) => {
      liveText.value = ''
      nextTick(() => {
        if (announcer.spoken === spoken) liveText.value = spoken.text
      })
    },
  )

  return { liveText }
}
