// One wrapper per native command, named after the command in camel case; the four that answer a
// question or send a report say so (getAppInfo, getShortcutStatus, isPerfMode, sendPerfReport).
// Each resolves with the command's answer and rejects with its error text. Raw-byte answers
// (loadTrayImage, loadSound) are Uint8Array; empty = nothing stored.
import { invokeCommand } from './core.js'

const call = (name, args) => invokeCommand(name, args)

// Application
export const quitApp = () => call('quit_app')
export const getAppInfo = () => call('app_info')

// Stored state and settings
export const loadState = () => call('load_state')
export const saveShortcut = (shortcut) => call('save_shortcut', { shortcut })
export const saveThreeD = (enabled) => call('save_three_d', { enabled })
export const saveFavorites = (favorites) => call('save_favorites', { favorites })
export const saveAppearance = (diceColor, trayColor) => call('save_appearance', { diceColor, trayColor })
export const saveSounds = ({ dice, naturalTwenty, naturalOne }) =>
  call('save_sounds', { dice, naturalTwenty, naturalOne })
export const saveAllowLinks = (allowed) => call('save_allow_links', { allowed })
export const saveLastCustom = (roll) => call('save_last_custom', { roll })

// Media files
export const saveTrayImage = (bytes) => invokeCommand('save_tray_image', bytes)
export const loadTrayImage = () => call('load_tray_image')
export const removeTrayImage = () => call('remove_tray_image')
export const saveSound = (slot, bytes) => invokeCommand('save_sound', bytes, { headers: { slot } })
export const loadSound = (slot) => call('load_sound', { slot })
export const removeSound = (slot) => call('remove_sound', { slot })

// Popover window, picker guard
export const setPopoverSize = (width, height) => call('set_popover_size', { width, height })
export const hidePopover = () => call('hide_popover')
export const setPickerOpen = (open, kind) =>
  call('set_picker_open', kind === undefined || kind === null ? { open } : { open, kind })

// Shortcuts
export const setShortcut = (accelerator) => call('set_shortcut', { accelerator })
export const getShortcutStatus = () => call('shortcut_status')
export const checkFavoriteShortcut = (id, accelerator) => call('check_favorite_shortcut', { id, accelerator })

// Rolls handed over from outside the page
export const takePendingRoll = () => call('take_pending_roll')

// Updates
export const updateCheckDue = () => call('update_check_due')
export const checkForUpdate = () => call('check_for_update')
export const installUpdate = () => call('install_update')
export const restartForUpdate = () => call('restart_for_update')

// Sharing
export const discordStatus = () => call('discord_status')
export const saveDiscordWebhook = (link) => call('save_discord_webhook', { link })
export const removeDiscordWebhook = () => call('remove_discord_webhook')
export const setSharing = (on) => call('set_sharing', { on })
export const saveDiscordName = (name) => call('save_discord_name', { name })
export const sendDiscordTest = () => call('send_discord_test')
export const shareRoll = (roll) => call('share_roll', { roll })

// Diagnostics and performance mode
export const getDiagnostics = () => call('get_diagnostics')
export const isPerfMode = () => call('perf_mode')
export const sendPerfReport = (report) => call('perf_report', { report })
