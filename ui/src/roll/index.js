export { performRoll } from './performRoll.js'
export { resultTitle, dieState, chatText, spokenResult } from './resultTexts.js'
export * from './actions.js'
