// Everything App does besides drawing, one composable a job. They are called in the order their
// mount hooks must run: park the 3D scene, add the document listeners, start the page, subscribe
// to the native events.
import { computed } from 'vue'
import { useNavigationStore } from '../stores/navigation.js'
import { useBuilderStore } from '../stores/builder.js'
import { useSoundsStore } from '../stores/sounds.js'
import { createRollSounds, soundPlayer } from '../sounds/index.js'
import { hidePopover } from '../bridge/commands.js'
import { usePopoverSize, heightLimit } from '../composables/usePopoverSize.js'
import { viewTable, addingFavoriteTitle } from './viewTable.js'
import { useDiceScene } from './useDiceScene.js'
import { useDocumentListeners } from './useDocumentListeners.js'
import { usePendingRolls } from './usePendingRolls.js'
import { useStartSequence } from './useStartSequence.js'
import { useNativeEvents } from './useNativeEvents.js'
import { useRollFanOut } from './useRollFanOut.js'
import { useStatusLine } from './useStatusLine.js'

// frame, panel, content, parkingSlot: App's element refs.
export function useShell({ frame, panel, content, parkingSlot }) {
  const navigation = useNavigationStore()
  const builder = useBuilderStore()
  const sounds = useSoundsStore()
  // The roll sound cues read the switches afresh at every cue.
  const cues = createRollSounds(soundPlayer, () => sounds.switches)

  const size = usePopoverSize(frame, panel, content)
  const { throwController } = useDiceScene({ parkingSlot, setWidth: size.setWidth, cues })
  useDocumentListeners()
  const pending = usePendingRolls()
  const { loadFailed, recovered } = useStartSequence({ pending, cues })
  useNativeEvents({ pending, throwController, cues })
  const { liveText } = useRollFanOut({ cues })
  const status = useStatusLine({ loadFailed, recovered })

  const entry = computed(() => viewTable[navigation.view] ?? null)
  const title = computed(() => {
    if (navigation.view === 'builder' && builder.adding) return addingFavoriteTitle
    return entry.value ? entry.value.title : viewTable.quick.title
  })

  return {
    navigation,
    title,
    status,
    liveText,
    viewComponent: computed(() => (entry.value ? entry.value.component : null)),
    maxHeight: computed(() => `${size.cap.value ?? heightLimit}px`),
    canGoBack: computed(() => navigation.view !== 'quick'),
    showSettings: computed(() => navigation.view !== 'settings'),
    back: () => navigation.back(),
    openSettings: () => navigation.go('settings'),
    close: () => hidePopover().catch(() => {}),
  }
}
