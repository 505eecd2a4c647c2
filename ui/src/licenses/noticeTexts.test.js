import { describe, it, expect } from 'vitest'
import { noticeText, standardTextNote } from './noticeTexts.js'

const twoStandardTexts = {
  name: 'tiny',
  license: 'MIT OR BSD-3-Clause',
  textSource: 'standard',
  standardIds: ['MIT', 'BSD-3-Clause'],
  holderFrom: 'repository',
}

describe('notice texts', () => {
  it('joins several texts with one blank line, a missing id giving an empty text', () => {
    expect(noticeText({ text: ['a', 'b'] }, { a: 'one', b: 'two' })).toBe('one\n\ntwo')
    expect(noticeText({ text: ['a', 'gone'] }, { a: 'one' })).toBe('one\n\n')
  })

  it('names one or several standard texts and where the holder came from', () => {
    expect(standardTextNote({ license: 'MIT', textSource: 'standard', standardIds: ['MIT'], holderFrom: 'package' })).toBe(
      "Licensed under MIT. The package ships no license file; this is the standard MIT text, with the copyright holder from the package's own information.",
    )
    expect(standardTextNote(twoStandardTexts)).toBe(
      'Licensed under MIT OR BSD-3-Clause. The package ships no license file; these are the standard MIT and BSD-3-Clause texts, with the copyright holder from another package of the same project.',
    )
    expect(standardTextNote({ license: 'MIT', textSource: 'standard', standardIds: ['ISC', 'MIT', 'Zlib'], holderFrom: 'reviewed' })).toContain(
      'these are the standard ISC, MIT and Zlib texts, with the copyright holder from the project\'s own license file.',
    )
    expect(standardTextNote({ license: 'MIT', textSource: 'standard', standardIds: [], holderFrom: 'package' })).toBe('')
    expect(standardTextNote({ license: 'MIT', textSource: 'standard', standardIds: ['MIT'] })).toBe('')
    expect(standardTextNote({ license: 'MIT', source: 'npm', text: ['aaaa'] })).toBe('')
  })
})
