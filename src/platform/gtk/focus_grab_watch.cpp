#include "platform/gtk/focus_grab_watch.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>
// Xlib defines Status as a macro; ours is dicewick::Status.
#undef Status

namespace dicewick::platform::gtk {

namespace {

// NotifyWhileGrabbed counts as a real change, like NotifyNormal: the focus did move, only during a
// grab.
bool grab_mode(int mode) { return mode == NotifyGrab || mode == NotifyUngrab; }
bool xi_grab_mode(int mode) { return mode == XINotifyGrab || mode == XINotifyUngrab; }

}  // namespace

FocusGrabWatch::FocusGrabWatch(GtkWidget* toplevel) : toplevel_(toplevel) {
  if (GdkWindow* window = gtk_widget_get_window(toplevel_)) {
    watch(window);
  } else {
    realize_handler_ = g_signal_connect(toplevel_, "realize", G_CALLBACK(on_realize), this);
  }
}

FocusGrabWatch::~FocusGrabWatch() {
  // No reference is held on the widget, so it must still be alive while this handler is connected.
  if (realize_handler_) g_signal_handler_disconnect(toplevel_, realize_handler_);
  if (watched_) gdk_window_remove_filter(watched_, filter, this);
}

void FocusGrabWatch::on_realize(GtkWidget* widget, gpointer self) {
  auto* watch = static_cast<FocusGrabWatch*>(self);
  g_signal_handler_disconnect(widget, watch->realize_handler_);
  // Zero tells the destructor that nothing is left to disconnect.
  watch->realize_handler_ = 0;
  if (GdkWindow* window = gtk_widget_get_window(widget)) watch->watch(window);
}

void FocusGrabWatch::watch(GdkWindow* window) {
  if (!GDK_IS_X11_WINDOW(window)) return;  // another backend has no such grabs to tell apart
  Display* display = GDK_WINDOW_XDISPLAY(window);
  int event = 0, error = 0;
  // The server assigns the opcode at run time; -1 matches no extension, which leaves just the core
  // branch of the filter.
  if (!XQueryExtension(display, "XInputExtension", &xi_opcode_, &event, &error)) xi_opcode_ = -1;
  watched_ = window;
  gdk_window_add_filter(window, filter, this);
}

// GDK reads its focus changes from XInput 2 when the server has it, from the
// core protocol otherwise; both carry the mode.
GdkFilterReturn FocusGrabWatch::filter(GdkXEvent* raw, GdkEvent*, gpointer self) {
  auto* watch = static_cast<FocusGrabWatch*>(self);
  auto* xevent = static_cast<XEvent*>(raw);
  if (xevent->type == FocusIn || xevent->type == FocusOut) {
    watch->grab_change_ = grab_mode(xevent->xfocus.mode);
  } else if (xevent->type == GenericEvent && xevent->xcookie.extension == watch->xi_opcode_ &&
             (xevent->xcookie.evtype == XI_FocusIn || xevent->xcookie.evtype == XI_FocusOut) && xevent->xcookie.data) {
    watch->grab_change_ = xi_grab_mode(static_cast<XIFocusInEvent*>(xevent->xcookie.data)->mode);
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace dicewick::platform::gtk
