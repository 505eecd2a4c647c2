/* Roll-trace helper for bench/perf_trace.py, preloaded into Dicewick
 * (LD_PRELOAD) in performance mode. It adds a user script to the page's web
 * view that notes, for every roll of the page's own benchmark run, when
 * Vue's patch of the result ended (a mutation observer's callback on the
 * changed texts and nodes), when the rendering update of that frame ended (a
 * message posted from the patch), and when the two animation frames the run
 * waits for came; and it writes what the script sends to the file
 * FRAME_PROBE_OUT names, one JSON line per batch of ten rolls. The program
 * itself is left as it is. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <jsc/jsc.h>
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

/* Per roll: [start, patched, rendered, frame1, frame2, title] in the page's
 * milliseconds. The run's loop starts a roll inside the animation frame that
 * ended the one before (start), and waits for exactly two more. */
static const char kScript[] =
    "(() => {\n"
    "  const now = () => performance.now();\n"
    "  const raf = window.requestAnimationFrame.bind(window);\n"
    "  const rolls = [];\n"
    "  let current = null, lastFrame = 0, sent = 0;\n"
    "  const send = () => {\n"
    "    if (rolls.length > sent) {\n"
    "      window.webkit.messageHandlers.frameProbe.postMessage(JSON.stringify(rolls.slice(sent)));\n"
    "      sent = rolls.length;\n"
    "    }\n"
    "  };\n"
    "  // A roll's patch changes the page: it starts in the frame before, and the run waits two frames.\n"
    "  new MutationObserver(() => {\n"
    "    if (current) return;\n"
    "    const title = document.querySelector('.last-roll-title strong');\n"
    "    const c = current = { start: lastFrame, patched: now(), rendered: 0, frames: [], what: title ? "
    "title.textContent : '' };\n"
    "    const channel = new MessageChannel();\n"
    "    channel.port1.onmessage = () => { c.rendered = now(); };\n"
    "    channel.port2.postMessage(0);\n"
    "  }).observe(document, { subtree: true, childList: true, characterData: true });\n"
    "  window.requestAnimationFrame = (callback) => raf((stamp) => {\n"
    "    lastFrame = now();\n"
    "    if (current) {\n"
    "      current.frames.push(lastFrame);\n"
    "      if (current.frames.length === 2) {\n"
    "        rolls.push([current.start, current.patched, current.rendered, current.frames[0], current.frames[1], "
    "current.what]);\n"
    "        current = null;\n"
    "        if (rolls.length - sent >= 10) setTimeout(send, 0);\n"
    "      }\n"
    "    }\n"
    "    callback(stamp);\n"
    "  });\n"
    "})();\n";

static void on_message(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
  (void)manager;
  (void)data;
  const char *path = getenv("FRAME_PROBE_OUT");
  FILE *out = path ? fopen(path, "a") : NULL;
  if (!out) return;
  char *text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  fprintf(out, "%s\n", text);
  g_free(text);
  fclose(out);
  /* Beside JavaScriptCore's own log lines (JSC_logGC) on the same standard error, so a
   * collection can be placed among the batches of rolls. */
  fprintf(stderr, "[frame probe] batch\n");
}

void webkit_web_view_load_uri(WebKitWebView *view, const gchar *uri) {
  static void (*real)(WebKitWebView *, const gchar *);
  if (!real) real = dlsym(RTLD_NEXT, "webkit_web_view_load_uri");
  static int added;
  if (!added) {
    added = 1;
    WebKitUserContentManager *manager = webkit_web_view_get_user_content_manager(view);
    g_signal_connect(manager, "script-message-received::frameProbe", G_CALLBACK(on_message), NULL);
    webkit_user_content_manager_register_script_message_handler(manager, "frameProbe");
    WebKitUserScript *script = webkit_user_script_new(kScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    /* FRAME_PROBE_CSS: a style sheet added to the page's own, to try what a style costs. */
    const char *css = getenv("FRAME_PROBE_CSS");
    if (css && *css) {
      WebKitUserStyleSheet *sheet = webkit_user_style_sheet_new(css, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                WEBKIT_USER_STYLE_LEVEL_AUTHOR, NULL, NULL);
      webkit_user_content_manager_add_style_sheet(manager, sheet);
      webkit_user_style_sheet_unref(sheet);
    }
  }
  real(view, uri);
}
