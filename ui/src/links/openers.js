// Opening web pages in the user's browser. The page only names the address; the native opener
// decides which program shows it and accepts nothing outside the program's two web sites.
import { openUrl } from '../bridge/index.js'

export const websiteUrl = 'https://dicewick.app/'
export const siblingSiteUrl = 'https://kindrel.app/'
export const guidesUrl = `${websiteUrl}guides/`
export const notationGuideUrl = `${guidesUrl}#dice-notation`

// Resolves when the address was handed to the opener; rejects with the opener's text otherwise.
export function openExternal(url) {
  return openUrl(url)
}

export function guideUrl(topic) {
  return topic === 'notation' ? notationGuideUrl : guidesUrl
}

export const openGuide = (topic) => openExternal(guideUrl(topic))
export const openDownloadPage = () => openExternal(websiteUrl)
export const openWebsite = () => openExternal(websiteUrl)
export const openSiblingSite = () => openExternal(siblingSiteUrl)
