// The texts made from a finished roll: its title, the "Copy for chat" text and the spoken summary.

const modeWords = { advantage: 'Advantage', disadvantage: 'Disadvantage' }

export function resultTitle(result) {
  const name = result.action && result.action.name
  return name ? name : result.display
}

export function dieState(die) {
  if (!die.kept) return 'dropped'
  return die.sign === -1 ? 'subtracted' : 'kept'
}

export function chatText(result) {
  const compact = result.display.replace(/ /g, '')
  const label = String((result.action && result.action.name) || '').trim()
  const showLabel = label !== '' && label !== compact && label !== result.display
  const mode = modeWords[result.mode]

  let heading
  if (showLabel) heading = `${label} (${compact}${mode ? `, ${mode}` : ''})`
  else heading = mode ? `${compact} (${mode})` : compact

  let text = `${heading}: ${result.total}`
  if (result.dice.length) {
    const dice = result.dice.map((d) => `${d.sign === -1 ? '-' : ''}${d.value}${d.kept ? '' : ' dropped'}`)
    text += `  [${dice.join(', ')}]`
    if (result.modifier > 0) text += ` + ${result.modifier}`
    else if (result.modifier < 0) text += ` - ${-result.modifier}`
  }
  return text
}

const spokenNumber = (n) => (n < 0 ? `minus ${-n}` : String(n))

export function spokenResult(result) {
  const mode = modeWords[result.mode]
  let text = `${resultTitle(result)}${mode ? `, ${mode}` : ''}: ${spokenNumber(result.total)}.`
  if (result.dice.length) {
    if (result.dice.length > 10) {
      text += ` ${result.dice.length} dice.`
    } else {
      const dice = result.dice.map((d) => (d.kept && d.sign !== -1 ? String(d.value) : `${d.value} ${dieState(d)}`))
      text += ` ${dice.join(', ')}.`
    }
    if (result.modifier !== 0) {
      text += ` Modifier ${result.modifier > 0 ? 'plus' : 'minus'} ${Math.abs(result.modifier)}.`
    }
  }
  return text
}
