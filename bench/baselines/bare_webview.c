/* The baseline for bench/startup.sh: a bare WebKitGTK window loading an empty
 * page. Prints "loaded <ms since exec>" when the load finishes, then stays
 * until it is ended. With --hidden the window is made but never shown, as
 * Dicewick's popover waits hidden (the idle benchmark's baseline). */
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include "exec_clock.h"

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
  gtk_widget_show(view);
  if (!(argc > 1 && strcmp(argv[1], "--hidden") == 0)) gtk_widget_show(window);
  gtk_main();
  return 0;
}
