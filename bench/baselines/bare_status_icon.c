/* The tray icon's baseline for bench/startup.sh: a bare GTK program that shows
 * one GtkStatusIcon from a PNG file and stays until it is ended. */
#include <gtk/gtk.h>

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) {
    g_printerr("usage: bare_status_icon ICON.png\n");
    return 2;
  }
  GError *error = NULL;
  GdkPixbuf *pixbuf = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!pixbuf) {
    g_printerr("bare_status_icon: %s\n", error->message);
    return 1;
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStatusIcon *icon = gtk_status_icon_new_from_pixbuf(pixbuf);
  gtk_status_icon_set_tooltip_text(icon, "bare");
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_object_unref(pixbuf);
  gtk_main();
  return 0;
}
