// Whether the system asks for reduced motion; false where media queries are unavailable.
export function systemReducedMotion() {
  try {
    return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches
  } catch {
    return false
  }
}
