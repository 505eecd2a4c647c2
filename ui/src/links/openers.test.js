import { describe, it, expect, beforeEach, afterEach } from 'vitest'
import { useFakeBridge, rejects } from '../../tests/fakeBridge.js'
import { openGuide, openDownloadPage, openWebsite, openSiblingSite, openExternal } from './openers.js'

let fake
beforeEach(() => {
  fake = useFakeBridge()
})
afterEach(() => fake.restore())

describe('link openers', () => {
  it.each([
    ['the notation guide', () => openGuide('notation'), 'https://dicewick.app/guides/#dice-notation'],
    ['the guides page', () => openGuide('settings'), 'https://dicewick.app/guides/'],
    ['the download page', () => openDownloadPage(), 'https://dicewick.app/'],
    ['the web site', () => openWebsite(), 'https://dicewick.app/'],
    ['the sibling site', () => openSiblingSite(), 'https://kindrel.app/'],
  ])('%s asks the native opener for its address only', async (_, open, url) => {
    await open()
    expect(fake.callsOf('plugin:opener|open_url').map((c) => c.args)).toEqual([{ url }])
  })

  it('passes the opener refusal on to the caller', async () => {
    fake.answer('plugin:opener|open_url', rejects('not allowed'))
    await expect(openExternal('https://example.org/')).rejects.toBe('not allowed')
  })
})
