// A command whose failure counts as one of its ordinary answers: resolves with the answer, or
// with `fallback` when the call fails.
export async function answerOf(command, fallback) {
  try {
    return await command()
  } catch {
    return fallback
  }
}
