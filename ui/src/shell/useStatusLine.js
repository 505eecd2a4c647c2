// The status line's text: the messages that apply, from the stores and the start sequence.
import { computed } from 'vue'
import { useRollRequestsStore } from '../stores/rollRequests.js'
import { useFavoritesStore } from '../stores/favorites.js'
import { useSettingsStore } from '../stores/settings.js'
import { useDiceStore } from '../stores/dice.js'
import { useAppearanceStore } from '../stores/appearance.js'
import { useShareStore } from '../stores/share.js'
import { useSoundsStore } from '../stores/sounds.js'
import { statusText } from './statusLine.js'

// loadFailed, recovered: the start sequence's refs.
export function useStatusLine({ loadFailed, recovered }) {
  const requests = useRollRequestsStore()
  const share = useShareStore()
  const savingStores = [useFavoritesStore(), useSettingsStore(), useDiceStore(), useAppearanceStore(), useSoundsStore()]

  return computed(() =>
    statusText({
      saveFailed: savingStores.some((store) => store.saveFailed),
      loadFailed: loadFailed.value,
      recovered: recovered.value,
      linkNotUnderstood: requests.linkNotUnderstood,
      notice: share.notice,
    }),
  )
}
