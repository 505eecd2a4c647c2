import { describe, it, expect } from 'vitest'
import DieArt from './DieArt.vue'
import DieButton from './DieButton.vue'
import { dieArtPalette, dieLayers } from '../dice/dieShapes.js'
import { diceColorPresets, readableInk } from '../appearance/colors.js'
import { mountView as show } from '../../tests/mountView.js'

const art = (props) => show(DieArt, { props })

describe('die drawings', () => {
  it.each([
    [4, ['edge'], '4'],
    [6, ['middle', 'edge'], ''],
    [8, ['middle', 'edge', 'shade'], '8'],
    [10, ['middle', 'edge', 'middle', 'edge', 'shade'], '10'],
    [12, ['middle', 'edge', 'edge', 'shade', 'shade'], '12'],
    [20, ['middle', 'edge', 'edge', 'shade'], '20'],
    [100, ['middle', 'edge', 'middle', 'edge', 'shade', 'middle', 'edge', 'middle', 'edge', 'shade'], '000'],
  ])('d%i draws facets %j and the mark %j', (faces, kinds, mark) => {
    const svg = art({ faces })
    expect(svg.findAll('.die-facet').map((f) => f.attributes('data-kind'))).toEqual(kinds)
    expect(svg.findAll('text').map((t) => t.text()).join('')).toBe(mark)
    expect(svg.findAll('ellipse')).toHaveLength(faces === 6 ? 7 : 0)
  })

  it.each([
    [20, 32, '32', '0 0 32 32'],
    [100, 32, '38', '-3 0 38 32'],
    [100, 26, String((26 * 38) / 32), '-3 0 38 32'],
  ])('d%i at size %i is %s wide with view box %s', (faces, size, width, viewBox) => {
    const svg = art({ faces, size }).find('svg')
    expect([svg.attributes('width'), svg.attributes('height'), svg.attributes('viewBox')]).toEqual([width, String(size), viewBox])
    expect([svg.attributes('aria-hidden'), svg.attributes('focusable')]).toEqual(['true', 'false'])
  })

  it.each([2, 3])('draws nothing for a d%i', (faces) => {
    expect(art({ faces }).find('svg').element.children).toHaveLength(0)
  })

  it('gives each drawing gradient ids of its own that its shapes use', () => {
    const host = show({ components: { DieArt }, template: '<div><DieArt :faces="20" /><DieArt :faces="20" /></div>' })
    const ids = host.findAll('linearGradient').map((g) => g.attributes('id'))
    expect(ids).toHaveLength(8)
    expect(new Set(ids).size).toBe(8)
    const [first] = host.findAll('svg')
    const used = first.findAll('path').map((p) => p.attributes('fill')).filter((f) => f.startsWith('url('))
    const own = first.findAll('linearGradient').map((g) => `url(#${g.attributes('id')})`)
    expect(used.every((f) => own.includes(f))).toBe(true)
  })

  it('places the d100 layers with their own marks', () => {
    expect(dieLayers[100].map((l) => [l.transform, l.mark.digits, l.mark.size, l.mark.length])).toEqual([
      ['translate(11 0) scale(.75) rotate(8 16 16)', '00', 10, 8.6],
      ['translate(-3 8) scale(.75) rotate(-8 16 16)', '0', 14, null],
    ])
  })
})

describe('drawing colours', () => {
  it('treats only onyx of the presets as very dark', () => {
    expect(diceColorPresets.filter((p) => dieArtPalette(p.hex).veryDark).map((p) => p.id)).toEqual(['onyx'])
  })

  it.each([
    ['#4a4d57', { lit: ['#63666f', '#3e4149'], stroke: '#808289', ink: readableInk('#63666f') }],
    ['#d67a3e', { lit: ['#f1d2bd', '#e4a780'], stroke: '#4d2c16', ink: readableInk('#e4a780') }],
  ])('%s has its lit gradient, outline and number colour', (hex, expected) => {
    const palette = dieArtPalette(hex)
    expect({ lit: palette.lit, stroke: palette.stroke, ink: palette.ink }).toEqual(expected)
  })

  it('falls back to copper for a colour it cannot read', () => {
    expect(dieArtPalette('red')).toEqual(dieArtPalette('#d67a3e'))
  })
})

describe('die buttons', () => {
  it('name themselves by verb and size and draw in the shell colour', async () => {
    const button = show(DieButton, { props: { faces: 12, verb: 'Add', selected: true }, diceHex: '#4a4d57' })
    expect(button.attributes('aria-label')).toBe('Add d12')
    expect(button.text()).toContain('d12')
    expect(button.classes()).toContain('is-selected')
    expect(button.find('text').attributes('fill')).toBe(dieArtPalette('#4a4d57').ink)
    await button.trigger('click')
    expect(button.emitted('press')).toHaveLength(1)
  })
})
