// The dice library reads a two-sided die (a flat cylinder) from the wrong vertices, so its face
// swap turns the coin to the wrong side about half the time. After its silent pre-simulation we
// put the side that really ended up on top into its record; its swap then shows the forced face.

// z of vector v turned by quaternion q: v + w t + q × t, with t = 2 q × v.
function turnedZ(q, vx, vy, vz) {
  const tx = 2 * (q.y * vz - q.z * vy)
  const ty = 2 * (q.z * vx - q.x * vz)
  const tz = 2 * (q.x * vy - q.y * vx)
  return vz + q.w * tz + (q.x * ty - q.y * tx)
}

// The material index of the face group whose normal points most nearly up.
export function upFaceMaterial(geometry, quaternion) {
  const normals = geometry.getAttribute('normal')
  let best = null
  for (const group of geometry.groups) {
    if (group.materialIndex === 0) continue // the rim
    const vertex = geometry.index ? geometry.index.getX(group.start) : group.start
    const z = turnedZ(quaternion, normals.getX(vertex), normals.getY(vertex), normals.getZ(vertex))
    if (!best || z > best.z) best = { z, materialIndex: group.materialIndex }
  }
  return best ? best.materialIndex : null
}

export function correctCoinReadings(box) {
  const simulate = box.simulateThrow
  if (typeof simulate !== 'function') return
  box.simulateThrow = function (...args) {
    const outcome = simulate.apply(this, args)
    for (const mesh of this.diceList) {
      if (mesh.shape !== 'd2' || !mesh.body || !mesh.result || mesh.result.length === 0) continue
      const type = this.DiceFactory.get(mesh.notation.type)
      const materialIndex = upFaceMaterial(mesh.geometry, mesh.body.quaternion)
      // Cap materials follow the rim: index 1 carries the first value, index 2 the second.
      const value = type && materialIndex ? type.values[materialIndex - 1] : undefined
      if (value !== undefined) mesh.result[mesh.result.length - 1].value = value
    }
    return outcome
  }
}
