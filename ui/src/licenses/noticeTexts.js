// Texts of the open-source notices view, built from the notices module's entries.
export const packageKey = (pkg) => `${pkg.source}:${pkg.name}@${pkg.version}`
export const textElementId = (index) => `license-text-${index}`

// A package's licence texts, one after another with a blank line between them.
export function noticeText(pkg, texts) {
  return (pkg.text || []).map((id) => (texts && typeof texts[id] === 'string' ? texts[id] : '')).join('\n\n')
}

export const holderSources = Object.freeze({
  package: "the package's own information",
  repository: 'another package of the same project',
  reviewed: "the project's own license file",
})

// Said before a standard licence text that stands in for a licence file the package lacks.
export function standardTextNote(pkg) {
  const ids = pkg.standardIds || []
  const holder = holderSources[pkg.holderFrom]
  if (pkg.textSource !== 'standard' || ids.length === 0 || !holder) return ''
  const phrase =
    ids.length === 1
      ? `this is the standard ${ids[0]} text`
      : `these are the standard ${ids.slice(0, -1).join(', ')} and ${ids[ids.length - 1]} texts`
  return `Licensed under ${pkg.license}. The package ships no license file; ${phrase}, with the copyright holder from ${holder}.`
}
