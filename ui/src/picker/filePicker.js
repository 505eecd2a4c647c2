// The hidden file inputs of the page: opened through the picker guard, and emptied as soon as a
// file is taken, so the same file picked again is a change too.
import { guardPicker } from './guard.js'

export function openFilePicker(input) {
  guardPicker(input, () => input.click(), { kind: 'file' })
}

export function takePickedFile(event) {
  const file = event.target.files?.[0] ?? null
  event.target.value = ''
  return file
}
