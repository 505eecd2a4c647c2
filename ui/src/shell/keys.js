// What App provides to its descendants.
export const dieColorKey = Symbol('dieColor')
export const sceneHostKey = Symbol('sceneHost')
export const sceneParkingKey = Symbol('sceneParking')
export const throwControllerKey = Symbol('throwController')
