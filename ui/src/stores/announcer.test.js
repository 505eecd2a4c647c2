import { describe, it, expect, beforeEach } from 'vitest'
import { setActivePinia, createPinia } from 'pinia'
import { nextTick, watch } from 'vue'
import { useAnnouncerStore } from './announcer.js'

describe('announcer', () => {
  let announcer
  beforeEach(() => {
    setActivePinia(createPinia())
    announcer = useAnnouncerStore()
  })

  it('announces a repeated text again', async () => {
    const heard = []
    watch(() => announcer.spoken, (s) => heard.push(s.text))
    announcer.say('Copied.')
    await nextTick()
    announcer.say('Copied.')
    await nextTick()
    expect(heard).toEqual(['Copied.', 'Copied.'])
    expect(announcer.spoken.count).toBe(2)
  })
})
