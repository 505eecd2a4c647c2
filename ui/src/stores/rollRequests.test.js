import { describe, it, expect, beforeEach } from 'vitest'
import { setActivePinia, createPinia } from 'pinia'
import { useRollRequestsStore } from './rollRequests.js'

describe('roll requests', () => {
  let requests
  beforeEach(() => {
    setActivePinia(createPinia())
    requests = useRollRequestsStore()
  })

  it('numbers requests so that two equal ones are two changes', () => {
    const first = requests.requestFavoriteRoll('seed-stealth')
    const second = requests.requestFavoriteRoll('seed-stealth')
    expect([first.count, second.count]).toEqual([1, 2])
    requests.clearRollRequest(requests.rollRequest)
    expect(requests.requestRoll('2d6')).toEqual({ expression: '2d6', count: 1 })
  })

  it('clears a request only while it is still the one given', () => {
    const first = requests.requestFavoriteRoll('seed-stealth')
    const second = requests.requestFavoriteRoll('seed-stealth')
    requests.clearFavoriteRequest(first)
    expect(requests.favoriteRequest).toBe(second)
    requests.clearFavoriteRequest(second)
    expect(requests.favoriteRequest).toBe(null)
    const roll = requests.requestRoll('2d6')
    requests.clearRollRequest(first)
    expect(requests.rollRequest).toBe(roll)
    requests.clearRollRequest(roll)
    expect(requests.rollRequest).toBe(null)
  })
})
