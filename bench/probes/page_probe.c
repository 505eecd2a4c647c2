/* Start-up benchmark helper, preloaded into Dicewick (LD_PRELOAD). Writes to
 * the file PAGE_PROBE_OUT names, in milliseconds since exec:
 *   "loaded <ms>"  the web view's load finished, the moment bare_webview
 *                  reports, measured the same way;
 *   "command <ms>" the page's first request on the command channel (its
 *                  start sequence begins with one), i.e. the page is running.
 * The program itself is left as it is. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include "exec_clock.h"

static void note(const char *what) {
  const char *path = getenv("PAGE_PROBE_OUT");
  FILE *out = path ? fopen(path, "a") : NULL;
  if (!out) return;
  fprintf(out, "%s %.1f\n", what, ms_since_exec());
  fclose(out);
}

static void on_load(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event == WEBKIT_LOAD_FINISHED) note("loaded");
}

struct Scheme {
  WebKitURISchemeRequestCallback callback;
  gpointer data;
};

static void on_command(WebKitURISchemeRequest *request, gpointer data) {
  static int seen;
  if (!seen) {
    seen = 1;
    note("command");
  }
  struct Scheme *scheme = data;
  scheme->callback(request, scheme->data);
}

void webkit_web_context_register_uri_scheme(WebKitWebContext *context, const gchar *name,
                                            WebKitURISchemeRequestCallback callback, gpointer data,
                                            GDestroyNotify destroy) {
  static void (*real)(WebKitWebContext *, const gchar *, WebKitURISchemeRequestCallback, gpointer, GDestroyNotify);
  if (!real) real = dlsym(RTLD_NEXT, "webkit_web_context_register_uri_scheme");
  const char *channel = getenv("PAGE_PROBE_CHANNEL");
  if (channel && strcmp(name, channel) == 0) {
    struct Scheme *scheme = g_new(struct Scheme, 1);
    scheme->callback = callback;
    scheme->data = data;
    real(context, name, on_command, scheme, NULL); /* lives as long as the program */
    return;
  }
  real(context, name, callback, data, destroy);
}

void webkit_web_view_load_uri(WebKitWebView *view, const gchar *uri) {
  static void (*real)(WebKitWebView *, const gchar *);
  if (!real) real = dlsym(RTLD_NEXT, "webkit_web_view_load_uri");
  static int connected;
  if (!connected) {
    connected = 1;
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load), NULL);
  }
  real(view, uri);
}
