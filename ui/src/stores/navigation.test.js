import { describe, it, expect, beforeEach } from 'vitest'
import { setActivePinia, createPinia } from 'pinia'
import { useNavigationStore } from './navigation.js'

describe('navigation', () => {
  let navigation
  beforeEach(() => {
    setActivePinia(createPinia())
    navigation = useNavigationStore()
  })

  it('go stacks, back unstacks, home clears', () => {
    navigation.go('builder')
    navigation.go('settings')
    navigation.go('settings')
    expect(navigation.history).toEqual(['quick', 'builder', 'settings'])
    navigation.back()
    expect([navigation.view, navigation.returnedFrom]).toEqual(['settings', 'settings'])
    navigation.back()
    navigation.back()
    expect([navigation.view, navigation.returnedFrom, navigation.history]).toEqual(['quick', 'builder', []])
    navigation.back()
    expect(navigation.view).toBe('quick')
    navigation.go('favorites')
    expect(navigation.returnedFrom).toBe(null)
    navigation.back()
    navigation.home()
    expect([navigation.view, navigation.history, navigation.returnedFrom]).toEqual(['quick', [], null])
  })
})
