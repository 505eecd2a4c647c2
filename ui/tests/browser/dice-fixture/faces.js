// Test-only reading of the library's scene: which face each die mesh shows.

// Tags every die material with the label it was drawn with, so a test can read the face on top.
export function labelMaterials(factory) {
  const create = factory.createMaterials
  factory.createMaterials = function (type, ...rest) {
    const materials = create.call(this, type, ...rest)
    const d4Shift = rest[3] ?? 0
    const labels = type.shape === 'd4' ? type.labels[d4Shift] : type.labels
    materials.forEach((material, index) => {
      material.userData.label = labels[index]
    })
    return materials
  }
}

// The face a die shows: the group whose normal points most nearly up (down for a d4, whose number
// is the one missing from the face it rests on), read through the label of that group's material.
export function landedFace(mesh) {
  const normals = mesh.geometry.getAttribute('normal')
  const wanted = mesh.shape === 'd4' ? -1 : 1
  let best = null
  for (const group of mesh.geometry.groups) {
    if (group.materialIndex === 0) continue
    const vertex = mesh.geometry.index ? mesh.geometry.index.getX(group.start) : group.start
    const vx = normals.getX(vertex)
    const vy = normals.getY(vertex)
    const vz = normals.getZ(vertex)
    // z of the normal turned by the mesh's rendered orientation: v + w t + q × t, t = 2 q × v.
    const { x: qx, y: qy, z: qz, w: qw } = mesh.quaternion
    const tx = 2 * (qy * vz - qz * vy)
    const ty = 2 * (qz * vx - qx * vz)
    const tz = 2 * (qx * vy - qy * vx)
    const z = vz + qw * tz + (qx * ty - qy * tx)
    const score = z * wanted
    if (!best || score > best.score) best = { score, group }
  }
  const materials = Array.isArray(mesh.material) ? mesh.material : [mesh.material]
  const label = materials[best.group.materialIndex].userData.label
  let value
  if (mesh.shape === 'd4') {
    const onFace = label.map(String)
    value = [1, 2, 3, 4].find((v) => !onFace.includes(String(v)))
  } else {
    const text = String(label).trim()
    value = text === '00' ? 100 : Number(text)
    if (mesh.notation.type === 'd10' && value === 0) value = 10
  }
  return { value, tilt: Math.acos(Math.min(1, best.score)) * (180 / Math.PI) }
}

