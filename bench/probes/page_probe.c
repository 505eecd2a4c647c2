/* Start-up benchmark helper, preloaded into Dicewick (LD_PRELOAD). Writes to
 * the file PAGE_PROBE_OUT names, in milliseconds since exec:
 *   "loaded <ms>"  the web view's load finished, the moment bare_webview
 *                  reports, measured the same way;
 *   "command <ms>" the page's first request on the command channel (its
 *                  start sequence begins with one), i.e. the page is running.
 * With PAGE_PROBE_LAUNCH (the CLOCK_BOOTTIME instant in milliseconds at which
 * the benchmark started the process) it also writes the start-up's marks,
 * each "mark <name> <ms since that launch>", to profile where the time goes;
 * preloaded into the bare programs too, it notes the same marks there:
 *   main            the loader is done (libraries mapped, relocated and their
 *                   constructors run), __libc_start_main entered
 *   gtk_init        GTK's start (gtk_init / gtk_init_check), gtk_ready its end
 *   status_icon     the status icon made; embedded: the tray took it
 *   webkit_opened   WebKitGTK opened at run time (dlopen returned)
 *   web_context     the web context made; web_view: the view's type asked for
 *   web_process     the web process launched (network_process the same)
 *   load            the view told to load its page; load_started,
 *                   load_committed and loaded: its load events
 *   page_request    the page scheme's first request; page_served: the end of
 *                   the latest before the first command (the entry's modules)
 *   command         the first command
 * Marks are kept in memory and written with "loaded", "command" and
 * "embedded", so that noting them costs next to nothing. The program itself
 * is left as it is. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <glib-object.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "exec_clock.h"

/* WebKitGTK's and GTK's own types, without their headers: the probe is
 * preloaded into the bare status icon too, which has no WebKitGTK, and must
 * not bring it in. */
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef void (*WebKitURISchemeRequestCallback)(WebKitURISchemeRequest *, gpointer);
enum { LOAD_STARTED = 0, LOAD_COMMITTED = 2, LOAD_FINISHED = 3 };

#define REAL(name, type)               \
  static __typeof__(type) real_##name; \
  if (!real_##name) real_##name = (type)dlsym(RTLD_NEXT, #name)

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static char pending[8192];
static size_t pending_length;
static char seen[2048];

static double boottime_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

static double launch_ms(void) {
  static double launch = -1;
  if (launch < 0) {
    const char *text = getenv("PAGE_PROBE_LAUNCH");
    launch = text ? atof(text) : 0;
  }
  return launch;
}

/* Both under the lock. */
static void add_line(const char *line) {
  size_t length = strlen(line);
  if (pending_length + length < sizeof pending) {
    memcpy(pending + pending_length, line, length);
    pending_length += length;
  }
}

static void flush_lines(void) {
  const char *path = getenv("PAGE_PROBE_OUT");
  FILE *out = path ? fopen(path, "a") : NULL;
  if (!out) return;
  fwrite(pending, 1, pending_length, out);
  pending_length = 0;
  fclose(out);
}

/* A profile mark at this instant (or at `at`, if not negative), once per name. */
static void mark_at(const char *name, double at, int flush) {
  if (launch_ms() <= 0) return;
  double ms = (at < 0 ? boottime_ms() : at) - launch_ms();
  char key[80], line[128];
  snprintf(key, sizeof key, " %s ", name);
  snprintf(line, sizeof line, "mark %s %.2f\n", name, ms);
  pthread_mutex_lock(&lock);
  if (!strstr(seen, key) && strlen(seen) + strlen(key) < sizeof seen) {
    strcat(seen, key);
    add_line(line);
  }
  if (flush) flush_lines();
  pthread_mutex_unlock(&lock);
}

static void mark(const char *name, int flush) { mark_at(name, -1, flush); }

/* The figures the benchmark always reads, since exec, with every mark so far. */
static void note(const char *what) {
  mark(what, 0);
  char line[128];
  snprintf(line, sizeof line, "%s %.1f\n", what, ms_since_exec());
  pthread_mutex_lock(&lock);
  add_line(line);
  flush_lines();
  pthread_mutex_unlock(&lock);
}

int __libc_start_main(int (*main)(int, char **, char **), int argc, char **argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void *stack_end) {
  mark("main", 0);
  REAL(__libc_start_main,
       int (*)(int (*)(int, char **, char **), int, char **, void (*)(void), void (*)(void), void (*)(void), void *));
  return real___libc_start_main(main, argc, argv, init, fini, rtld_fini, stack_end);
}

void *dlopen(const char *file, int flags) {
  REAL(dlopen, void *(*)(const char *, int));
  void *handle = real_dlopen(file, flags);
  if (file && strstr(file, "libwebkit2gtk")) mark("webkit_opened", 0);
  return handle;
}

int gtk_init_check(int *argc, char ***argv) {
  mark("gtk_init", 0);
  REAL(gtk_init_check, int (*)(int *, char ***));
  int done = real_gtk_init_check(argc, argv);
  mark("gtk_ready", 0);
  return done;
}

void gtk_init(int *argc, char ***argv) {
  mark("gtk_init", 0);
  REAL(gtk_init, void (*)(int *, char ***));
  real_gtk_init(argc, argv);
  mark("gtk_ready", 0);
}

static void on_embedded(GObject *icon, GParamSpec *property, gpointer data) {
  (void)property;
  (void)data;
  gboolean embedded = FALSE;
  g_object_get(icon, "embedded", &embedded, NULL);
  if (embedded) mark("embedded", 1);
}

void *gtk_status_icon_new_from_pixbuf(void *pixbuf) {
  REAL(gtk_status_icon_new_from_pixbuf, void *(*)(void *));
  void *icon = real_gtk_status_icon_new_from_pixbuf(pixbuf);
  mark("status_icon", 0);
  if (icon) g_signal_connect(icon, "notify::embedded", G_CALLBACK(on_embedded), NULL);
  return icon;
}

/* WebKitGTK launches its processes through GLib's subprocess launcher. */
void *g_subprocess_launcher_spawnv(void *launcher, const gchar *const *argv, GError **error) {
  REAL(g_subprocess_launcher_spawnv, void *(*)(void *, const gchar *const *, GError **));
  void *process = real_g_subprocess_launcher_spawnv(launcher, argv, error);
  if (argv && argv[0] && strstr(argv[0], "WebKitWebProcess")) mark("web_process", 0);
  if (argv && argv[0] && strstr(argv[0], "WebKitNetworkProcess")) mark("network_process", 0);
  return process;
}

WebKitWebContext *webkit_web_context_new_ephemeral(void) {
  REAL(webkit_web_context_new_ephemeral, WebKitWebContext * (*)(void));
  WebKitWebContext *context = real_webkit_web_context_new_ephemeral();
  mark("web_context", 0);
  return context;
}

WebKitWebContext *webkit_web_context_get_default(void) {
  REAL(webkit_web_context_get_default, WebKitWebContext * (*)(void));
  WebKitWebContext *context = real_webkit_web_context_get_default();
  mark("web_context", 0);
  return context;
}

GType webkit_web_view_get_type(void) {
  mark("web_view", 0);
  REAL(webkit_web_view_get_type, GType(*)(void));
  return real_webkit_web_view_get_type();
}

void *webkit_web_view_new(void) {
  mark("web_view", 0);
  REAL(webkit_web_view_new, void *(*)(void));
  return real_webkit_web_view_new();
}

static void on_load(WebKitWebView *view, int event, gpointer data) {
  (void)view;
  (void)data;
  if (event == LOAD_STARTED) mark("load_started", 0);
  if (event == LOAD_COMMITTED) mark("load_committed", 0);
  if (event == LOAD_FINISHED) note("loaded");
}

static void watch_load(WebKitWebView *view) {
  static int connected;
  mark("load", 0);
  if (!connected) {
    connected = 1;
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load), NULL);
  }
}

struct Scheme {
  WebKitURISchemeRequestCallback callback;
  gpointer data;
  int channel;
};

static int commanded;
static double last_served;

static void on_request(WebKitURISchemeRequest *request, gpointer data) {
  struct Scheme *scheme = data;
  if (scheme->channel && !commanded) {
    commanded = 1;
    if (last_served > 0) mark_at("page_served", last_served, 0);
    note("command");
  }
  if (!scheme->channel) mark("page_request", 0);
  scheme->callback(request, scheme->data);
  if (!scheme->channel && !commanded) last_served = boottime_ms();
}

void webkit_web_context_register_uri_scheme(WebKitWebContext *context, const gchar *name,
                                            WebKitURISchemeRequestCallback callback, gpointer data,
                                            GDestroyNotify destroy) {
  REAL(webkit_web_context_register_uri_scheme,
       void (*)(WebKitWebContext *, const gchar *, WebKitURISchemeRequestCallback, gpointer, GDestroyNotify));
  const char *channel = getenv("PAGE_PROBE_CHANNEL");
  const char *page = getenv("PAGE_PROBE_PAGE");
  int is_channel = channel && strcmp(name, channel) == 0;
  if (is_channel || (page && strcmp(name, page) == 0)) {
    struct Scheme *scheme = g_new(struct Scheme, 1);
    scheme->callback = callback;
    scheme->data = data;
    scheme->channel = is_channel;
    real_webkit_web_context_register_uri_scheme(context, name, on_request, scheme,
                                                NULL); /* lives as long as the program */
    return;
  }
  real_webkit_web_context_register_uri_scheme(context, name, callback, data, destroy);
}

void webkit_web_view_load_uri(WebKitWebView *view, const gchar *uri) {
  REAL(webkit_web_view_load_uri, void (*)(WebKitWebView *, const gchar *));
  watch_load(view);
  real_webkit_web_view_load_uri(view, uri);
}

void webkit_web_view_load_html(WebKitWebView *view, const gchar *html, const gchar *base) {
  REAL(webkit_web_view_load_html, void (*)(WebKitWebView *, const gchar *, const gchar *));
  watch_load(view);
  real_webkit_web_view_load_html(view, html, base);
}
