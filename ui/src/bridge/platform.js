// Popover widths of the three throw tiers, in logical pixels.
export const popoverWidths = Object.freeze({ compact: 414, medium: 562, large: 720 })

export function platformOf(userAgent) {
  const ua = String(userAgent || '')
  if (ua.includes('Windows')) return 'windows'
  if (ua.includes('Linux') && !ua.includes('Android')) return 'linux'
  return 'other'
}

// Marks the root element so the styles can follow the platform's window look.
export function markPlatform(root = document.documentElement, userAgent = navigator.userAgent) {
  const platform = platformOf(userAgent)
  root.setAttribute('data-platform', platform)
  return platform
}
