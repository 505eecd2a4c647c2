// The dice chips of the last-roll card, drawn straight into their group: a roll changes the
// texts, labels and widths of the spans already there, and only a change in the number of dice
// adds or removes spans. A roll of a hundred dice then makes no virtual node for any die, so a
// burst of rolls allocates little and the page's collections stay out of it.
//
// A shown chip:  <span class="die-chip[ is-dropped]" role="img" aria-label="5, kept" style="min-width: …">5</span>
// While hidden:  <span class="die-chip is-placeholder" aria-hidden="true" style="min-width: …"></span>

const placeholderClass = 'die-chip is-placeholder'

// What was drawn into each group: its spans, their text nodes and what each one shows, and the
// group's style scope attributes (data-v-…), which the spans carry as the template's would.
const drawn = new WeakMap()

function drawOne(span, text, chip, hidden, before) {
  if (before && before.chip === chip && before.hidden === hidden) return
  if (!before || before.chip.style.minWidth !== chip.style.minWidth) span.style.minWidth = chip.style.minWidth
  if (hidden) {
    if (!before || !before.hidden) {
      span.className = placeholderClass
      span.removeAttribute('role')
      span.removeAttribute('aria-label')
      span.setAttribute('aria-hidden', 'true')
      if (text.parentNode === span) span.removeChild(text)
    }
    return
  }
  if (!before || before.hidden) {
    span.removeAttribute('aria-hidden')
    span.setAttribute('role', 'img')
    span.className = chip.className
    span.setAttribute('aria-label', chip.label)
    text.data = chip.text
    span.appendChild(text)
    return
  }
  if (before.chip.className !== chip.className) span.className = chip.className
  if (before.chip.label !== chip.label) span.setAttribute('aria-label', chip.label)
  if (before.chip.text !== chip.text) text.data = chip.text
}

// chips: the chips of lastRollLayout's chipOf, in the order of the dice.
export function drawChips(group, chips, hidden) {
  let state = drawn.get(group)
  if (!state) {
    const scopes = group.getAttributeNames().filter((name) => name.startsWith('data-v-'))
    state = { spans: [], texts: [], shown: [], scopes }
    drawn.set(group, state)
  }
  const { spans, texts, shown, scopes } = state
  for (let i = 0; i < chips.length; i++) {
    if (i === spans.length) {
      const span = group.ownerDocument.createElement('span')
      for (const scope of scopes) span.setAttribute(scope, '')
      spans.push(span)
      texts.push(group.ownerDocument.createTextNode(''))
      shown.push(null)
      group.appendChild(span)
    }
    const before = shown[i]
    drawOne(spans[i], texts[i], chips[i], hidden, before)
    if (before) {
      before.chip = chips[i]
      before.hidden = hidden
    } else {
      shown[i] = { chip: chips[i], hidden }
    }
  }
  while (spans.length > chips.length) {
    group.removeChild(spans.pop())
    texts.pop()
    shown.pop()
  }
}

// v-dice-chips="{ chips, hidden }" on the chips' group element, which has no children of its own.
export const vDiceChips = {
  mounted(group, { value }) {
    drawChips(group, value.chips, value.hidden)
  },
  updated(group, { value }) {
    drawChips(group, value.chips, value.hidden)
  },
}
