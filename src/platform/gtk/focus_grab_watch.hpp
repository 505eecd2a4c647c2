#pragma once
// A keyboard grab (a global shortcut's key, the window manager's window
// switcher, one of our menus) moves the X focus to the grabbing window while
// it lasts: the focused window gets a focus-out of mode Grab and, when the
// grab ends, a focus-in of mode Ungrab. GTK turns both into ordinary focus
// signals. The focus has not really gone anywhere, so the popover must not
// hide on them; this watch tells them apart from real focus changes.
#include <gtk/gtk.h>

namespace dicewick::platform::gtk {

class FocusGrabWatch {
 public:
  // Watches the raw focus events of `toplevel`'s window from its realisation.
  explicit FocusGrabWatch(GtkWidget* toplevel);
  ~FocusGrabWatch();
  FocusGrabWatch(const FocusGrabWatch&) = delete;
  FocusGrabWatch& operator=(const FocusGrabWatch&) = delete;

  // Whether the focus change being handled came from a grab starting or
  // ending. Asked from the focus-in and focus-out handlers, which GDK runs
  // right after the raw event that caused them.
  bool grab_change() const { return grab_change_; }

 private:
  static void on_realize(GtkWidget* widget, gpointer self);
  static GdkFilterReturn filter(GdkXEvent* raw, GdkEvent* event, gpointer self);
  void watch(GdkWindow* window);

  GtkWidget* toplevel_;
  GdkWindow* watched_ = nullptr;
  gulong realize_handler_ = 0;
  int xi_opcode_ = -1;
  bool grab_change_ = false;
};

}  // namespace dicewick::platform::gtk
