// Chi-square helpers for the fairness tests: the upper tail probability and its inverse.

function logGamma(x) {
  // Lanczos approximation (g = 7, n = 9), accurate to about 15 digits for x > 0.
  const c = [
    0.99999999999980993, 676.5203681218851, -1259.1392167224028, 771.32342877765313,
    -176.61502916214059, 12.507343278686905, -0.13857109526572012, 9.9843695780195716e-6,
    1.5056327351493116e-7,
  ]
  if (x < 0.5) return Math.log(Math.PI / Math.sin(Math.PI * x)) - logGamma(1 - x)
  x -= 1
  let a = c[0]
  const t = x + 7.5
  for (let i = 1; i < 9; i++) a += c[i] / (x + i)
  return 0.5 * Math.log(2 * Math.PI) + (x + 0.5) * Math.log(t) - t + Math.log(a)
}

// Regularised upper incomplete gamma Q(s, x).
function upperGamma(s, x) {
  if (x <= 0) return 1
  const front = Math.exp(-x + s * Math.log(x) - logGamma(s))
  if (x < s + 1) {
    let sum = 1 / s
    let term = sum
    for (let k = 1; k < 10000; k++) {
      term *= x / (s + k)
      sum += term
      if (Math.abs(term) < Math.abs(sum) * 1e-17) break
    }
    return 1 - front * sum
  }
  // Continued fraction (modified Lentz).
  const tiny = 1e-300
  let b = x + 1 - s
  let c = 1 / tiny
  let d = 1 / b
  let h = d
  for (let i = 1; i < 10000; i++) {
    const an = -i * (i - s)
    b += 2
    d = an * d + b
    if (Math.abs(d) < tiny) d = tiny
    c = b + an / c
    if (Math.abs(c) < tiny) c = tiny
    d = 1 / d
    const delta = d * c
    h *= delta
    if (Math.abs(delta - 1) < 1e-16) break
  }
  return front * h
}

// Probability that a chi-square variable with `df` degrees of freedom exceeds x.
export function chiSquareTail(x, df) {
  return upperGamma(df / 2, x / 2)
}

// The x whose upper tail probability is p.
export function chiSquareCritical(p, df) {
  let lo = 0
  let hi = df + 10
  while (chiSquareTail(hi, df) > p) hi *= 2
  for (let i = 0; i < 200; i++) {
    const mid = (lo + hi) / 2
    if (chiSquareTail(mid, df) > p) lo = mid
    else hi = mid
  }
  return (lo + hi) / 2
}

export function chiSquareStatistic(counts) {
  const total = counts.reduce((a, b) => a + b, 0)
  const expected = total / counts.length
  return counts.reduce((sum, c) => sum + (c - expected) ** 2 / expected, 0)
}
