/* Start-up benchmark helper: waits until a window of the given WM_CLASS sits
 * docked inside trayer's panel (at least 2 x 2 pixels, as the end-to-end
 * harness counts a docked icon), then prints "docked <ms>" with the
 * CLOCK_BOOTTIME instant in milliseconds and exits. Looks below the panel
 * every millisecond, in-process, so the figure is not the cost of starting a
 * window lister, and stays light on the X server.
 *
 *   tray_watch WM_CLASS [TIMEOUT_S]        (DISPLAY names the X server) */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double boottime_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

static int has_class(Display *display, Window window, const char *wanted) {
  XClassHint hint;
  if (!XGetClassHint(display, window, &hint)) return 0;
  int found =
      (hint.res_name && strcmp(hint.res_name, wanted) == 0) || (hint.res_class && strcmp(hint.res_class, wanted) == 0);
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return found;
}

static int is_panel(Display *display, Window window) {
  char *name = NULL;
  int panel =
      XFetchName(display, window, &name) && name && strcmp(name, "panel") == 0 && has_class(display, window, "trayer");
  if (name) XFree(name);
  return panel;
}

static Window find_panel(Display *display, Window window) {
  Window root, parent, *children = NULL, panel = 0;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !panel; i++) {
    panel = is_panel(display, children[i]) ? children[i] : find_panel(display, children[i]);
  }
  if (children) XFree(children);
  return panel;
}

/* Whether a docked window of that class is anywhere below `window`. */
static int docked_below(Display *display, Window window, const char *wanted) {
  Window root, parent, *children = NULL;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  int found = 0;
  for (unsigned int i = 0; i < count && !found; i++) {
    Window child = children[i];
    if (has_class(display, child, wanted)) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, child, &attributes) && attributes.width > 1 && attributes.height > 1) {
        found = 1;
        break;
      }
    }
    found = docked_below(display, child, wanted);
  }
  if (children) XFree(children);
  return found;
}

static int ignore_errors(Display *display, XErrorEvent *event) {
  (void)display;
  (void)event; /* windows come and go while we look */
  return 0;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: tray_watch WM_CLASS [TIMEOUT_S]\n");
    return 2;
  }
  double timeout_ms = (argc > 2 ? atof(argv[2]) : 20.0) * 1000.0;
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "tray_watch: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  Window panel = find_panel(display, DefaultRootWindow(display));
  if (!panel) {
    fprintf(stderr, "tray_watch: no trayer panel\n");
    return 1;
  }
  printf("watching\n");
  fflush(stdout);
  double start = boottime_ms();
  struct timespec pause = {0, 1000000};
  while (boottime_ms() - start < timeout_ms) {
    if (docked_below(display, panel, argv[1])) {
      printf("docked %.3f\n", boottime_ms());
      fflush(stdout);
      return 0;
    }
    nanosleep(&pause, NULL);
  }
  fprintf(stderr, "tray_watch: no docked icon of class %s\n", argv[1]);
  return 1;
}
