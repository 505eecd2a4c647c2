export { setTransport, resetTransport, getTransport, createChannelTransport } from './transport.js'
export {
  invokeCommand,
  callbackId,
  listenEvent,
  unlistenEvent,
  listen,
  getAppVersion,
  writeClipboardText,
  openUrl,
} from './core.js'
export * from './commands.js'
export * from './events.js'
export { answerOf } from './answerOf.js'
export { popoverWidths, markPlatform, platformOf } from './platform.js'
