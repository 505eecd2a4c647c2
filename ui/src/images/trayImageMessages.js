// What the tray image's checks tell the user, apart from the checks themselves so the page can
// name them before it has fetched the script that prepares an image.
export const trayImageMessages = Object.freeze({
  tooLarge: 'That image is larger than 10 MB.',
  unreadable: "That image couldn't be read.",
  svg: "SVG drawings can't be used. Choose a photo or a PNG.",
  notImage: 'That file is not an image.',
  tooManyPixels: 'That image is too large. Choose one under 50 megapixels.',
})

// A problem with the chosen file whose message is shown to the user as it stands.
export class ImageUploadError extends Error {
  constructor(message) {
    super(message)
    this.name = 'ImageUploadError'
  }
}
