import { describe, it, expect, beforeEach, vi } from 'vitest'
import { flushPromises } from '@vue/test-utils'
import { nextTick } from 'vue'
import LicensesView from './LicensesView.vue'
import { standardTextNote } from '../licenses/noticeTexts.js'
import { mountView } from '../../tests/mountView.js'
import { useFakeBridge, rejects } from '../../tests/fakeBridge.js'

// The notices module, under the test's control: each load waits until the test settles it.
const loader = vi.hoisted(() => ({ loads: [], cached: null }))
vi.mock('../licenses/loadNotices.js', () => ({
  loadNotices: () =>
    new Promise((resolve, reject) => {
      loader.loads.push({
        resolve: (value) => {
          loader.cached = value
          resolve(value)
        },
        reject,
      })
    }),
  cachedNotices: () => loader.cached,
}))

const notices = {
  packages: [
    { name: '@vue/shared', version: '3.5.47', license: 'MIT', source: 'npm', text: ['aaaa'] },
    { name: 'libfoo1', version: '0.101.0', license: 'LGPL-2.1+', source: 'debian', text: ['bbbb', 'cccc'], platforms: ['linux'] },
    { name: 'libfoo1', version: '0.2.1', license: 'LGPL-2.1+', source: 'debian', text: ['bbbb'], platforms: ['linux'] },
    {
      name: 'tiny',
      version: '1.0.0',
      license: 'MIT OR BSD-3-Clause',
      source: 'npm',
      text: ['dddd'],
      textSource: 'standard',
      standardIds: ['MIT', 'BSD-3-Clause'],
      holderFrom: 'repository',
    },
  ],
  texts: { aaaa: 'MIT text', bbbb: 'Copyright file', cccc: 'LGPL text', dddd: 'Standard texts' },
}

let fake
let wrapper
beforeEach(() => {
  fake = useFakeBridge()
  loader.loads.length = 0
  loader.cached = null
})

async function open() {
  wrapper = mountView(LicensesView)
  await flushPromises()
  return wrapper
}

async function settle(how, value) {
  loader.loads.at(-1)[how](value)
  await flushPromises()
  await nextTick()
}

const packageButtons = () => wrapper.findAll('.package-button')
const buttonNamed = (label) => wrapper.findAll('button').find((b) => b.attributes('aria-label') === label || b.text() === label)

describe('LicensesView', () => {
  it('shows "Loading…", then the list with the focus on the first package; opened again, the list at once', async () => {
    await open()
    expect(wrapper.get('.loading').text()).toBe('Loading…')
    expect(wrapper.get('.loading').attributes('role')).toBe('status')
    await settle('resolve', notices)
    expect(wrapper.find('.loading').exists()).toBe(false)
    expect(wrapper.get('.packages').attributes('aria-labelledby')).toBe('packages-heading')
    expect(wrapper.get('#packages-heading').text()).toBe('Open-source packages in Dicewick')
    expect(packageButtons().map((b) => b.text())).toEqual([
      '@vue/shared 3.5.47 MIT',
      'libfoo1 0.101.0 LGPL-2.1+',
      'libfoo1 0.2.1 LGPL-2.1+',
      'tiny 1.0.0 MIT OR BSD-3-Clause',
    ])
    expect(document.activeElement).toBe(packageButtons()[0].element)

    wrapper.unmount()
    wrapper = mountView(LicensesView)
    expect(wrapper.find('.loading').exists()).toBe(false)
    expect(packageButtons()).toHaveLength(4)
  })

  it('leaves the focus where it is when an element still holds it', async () => {
    await open()
    const back = document.createElement('button')
    document.body.appendChild(back)
    back.focus()
    await settle('resolve', notices)
    expect(document.activeElement).toBe(back)
  })

  it('skips the focus step when the view was left while loading', async () => {
    await open()
    const load = loader.loads.at(-1)
    wrapper.unmount()
    wrapper = null
    load.resolve(notices)
    await flushPromises()
    expect(document.activeElement).toBe(document.body)
  })

  it('offers "Try again" after a failure; the list then comes with the focus on its first package', async () => {
    await open()
    await settle('reject', new Error('fetch failed'))
    expect(wrapper.get('.load-failed [role="alert"]').text()).toBe("Couldn't load the license list.")
    expect(wrapper.find('.packages').exists()).toBe(false)
    await buttonNamed('Try again').trigger('click')
    expect(wrapper.find('.load-failed').exists()).toBe(false)
    expect(wrapper.get('.loading').text()).toBe('Loading…')
    await settle('resolve', notices)
    expect(packageButtons()).toHaveLength(4)
    expect(document.activeElement).toBe(packageButtons()[0].element)
  })

  it('expands each package on its own, naming its text by aria-controls, and collapses it again', async () => {
    await open()
    await settle('resolve', notices)
    const [, newer, older] = packageButtons()
    expect(newer.attributes('aria-expanded')).toBe('false')
    expect(newer.attributes('aria-controls')).toBeUndefined()

    await newer.trigger('click')
    await older.trigger('click')
    expect(newer.attributes('aria-expanded')).toBe('true')
    expect(newer.attributes('aria-controls')).toBe('license-text-1')
    expect(older.attributes('aria-controls')).toBe('license-text-2')
    const text = wrapper.get('#license-text-1')
    expect(text.element.tagName).toBe('PRE')
    expect(text.attributes()).toMatchObject({ role: 'region', tabindex: '0', 'aria-label': 'libfoo1 license text' })
    expect(text.text()).toBe('Copyright file\n\nLGPL text')
    expect(wrapper.get('#license-text-2').text()).toBe('Copyright file')
    expect(wrapper.findAll('.standard-note')).toHaveLength(0)

    await newer.trigger('click')
    expect(newer.attributes('aria-expanded')).toBe('false')
    expect(wrapper.find('#license-text-1').exists()).toBe(false)
    expect(wrapper.find('#license-text-2').exists()).toBe(true)
  })

  it('shows the standard-text note before a standard text', async () => {
    await open()
    await settle('resolve', notices)
    await packageButtons()[3].trigger('click')
    const item = packageButtons()[3].element.parentElement
    expect(item.querySelector('.standard-note').textContent).toBe(standardTextNote(notices.packages[3]))
    expect(item.querySelector('.standard-note').nextElementSibling.id).toBe('license-text-3')
  })

  it('shows the version once known, and the product alone when it cannot be read', async () => {
    await open()
    expect(wrapper.get('.product').text()).toBe('Dicewick 1.0.1')
    wrapper.unmount()
    fake.answer('plugin:app|version', rejects('no version'))
    await open()
    expect(wrapper.get('.product').text()).toBe('Dicewick')
  })

  it('opens both sites through the opener; a failure names the site, and the next press clears it first', async () => {
    await open()
    const site = buttonNamed('dicewick.app, opens in your browser')
    const kindrel = buttonNamed('Kindrel, opens in your browser')
    expect(site.text()).toBe('dicewick.app ↗')
    expect(wrapper.get('.kindrel').text()).toContain('Looking for a group?')
    expect(kindrel.text()).toBe('Kindrel ↗')
    const message = () => wrapper.get('.link-message')

    await site.trigger('click')
    await flushPromises()
    expect(fake.callsOf('plugin:opener|open_url').map((c) => c.args.url)).toEqual(['https://dicewick.app/'])
    expect(message().isVisible()).toBe(false)

    fake.answer('plugin:opener|open_url', rejects('not allowed'))
    await kindrel.trigger('click')
    await flushPromises()
    expect(fake.callsOf('plugin:opener|open_url').at(-1).args.url).toBe('https://kindrel.app/')
    expect(message().text()).toBe("Couldn't open the link. Visit kindrel.app.")
    expect(message().attributes('role')).toBe('status')

    fake.hold('plugin:opener|open_url')
    await site.trigger('click')
    expect(message().text()).toBe('')
    fake.held('plugin:opener|open_url')[0].reject('refused')
    await flushPromises()
    expect(message().text()).toBe("Couldn't open the link. Visit dicewick.app.")
  })
})
