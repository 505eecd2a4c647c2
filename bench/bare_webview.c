/* The baseline for bench/startup.sh: a bare WebKitGTK window loading an empty
 * page. Prints "loaded <ms since exec>" when the load finishes, then stays
 * until it is ended. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

/* Milliseconds since this process was started, from the kernel's own record
 * of the start (/proc/self/stat field 22, in clock ticks since boot). */
static double ms_since_exec(void) {
  FILE *f = fopen("/proc/self/stat", "r");
  if (!f) return -1;
  char buffer[4096];
  size_t n = fread(buffer, 1, sizeof buffer - 1, f);
  fclose(f);
  buffer[n] = 0;
  char *p = strrchr(buffer, ')');
  if (!p) return -1;
  unsigned long long start = 0;
  int field = 2;
  for (char *token = strtok(p + 1, " "); token; token = strtok(NULL, " ")) {
    if (++field == 22) {
      start = strtoull(token, NULL, 10);
      break;
    }
  }
  struct timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  double now_ms = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
  return now_ms - start * 1000.0 / sysconf(_SC_CLK_TCK);
}

static void on_load(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event == WEBKIT_LOAD_FINISHED) {
    printf("loaded %.1f\n", ms_since_exec());
    fflush(stdout);
  }
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 414, 480);
  GtkWidget *view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><title></title>", "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
