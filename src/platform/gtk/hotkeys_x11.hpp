#pragma once
// Global hot keys on X11: passive key grabs on the root window.
//
// A combination is grabbed by its physical key (looked up by XKB key name,
// so "Control+Z" means the same key on every layout) with the CapsLock and
// NumLock variants, and grabbed again whenever the keymap changes. The X
// server answers BadAccess when another client holds a combination; it lets
// one client grab the same combination twice, so our own table refuses that.
// Auto-repeat is made detectable, so a held key gives one press.
#include <X11/Xlib.h>
#include <gdk/gdk.h>

#include <functional>
#include <map>
#include <memory>

#include "platform/hotkeys.hpp"

namespace dicewick::platform::gtk {

class X11HotKeys final : public HotKeys {
 public:
  explicit X11HotKeys(GdkDisplay* display);
  ~X11HotKeys() override;
  X11HotKeys(const X11HotKeys&) = delete;
  X11HotKeys& operator=(const X11HotKeys&) = delete;

  GrabOutcome grab(HotKeyId id, std::function<void(KeyState)> handler) override;
  void release(HotKeyId id) override;

 private:
  struct Grab {
    ::KeyCode keycode = 0;  // 0: the key is not on the keyboard now
    unsigned int modifiers = 0;
    std::function<void(KeyState)> handler;
    bool pressed = false;
  };
  struct Masks {
    unsigned int alt = Mod1Mask, super = Mod4Mask, num_lock = Mod2Mask;
  };

  static GdkFilterReturn on_event(GdkXEvent* xevent, GdkEvent* event, gpointer self);
  static void on_keys_changed(GdkKeymap* keymap, gpointer self);
  GdkFilterReturn handle(const XKeyEvent& key);
  void reload_keymap();
  // Grabs (keycode, modifiers) with every lock variant; false on BadAccess,
  // in which case nothing of ours is left grabbed.
  bool grab_keys(::KeyCode keycode, unsigned int modifiers);
  void ungrab_keys(::KeyCode keycode, unsigned int modifiers);
  bool resolve(HotKeyId id, ::KeyCode& keycode, unsigned int& modifiers) const;

  GdkDisplay* display_;
  ::Display* xdisplay_;
  ::Window root_;
  Masks masks_;
  std::map<HotKeyId, Grab> grabs_;
  std::map<unsigned long, ::KeyCode> names_;  // XKB key name (4 bytes) to keycode
  gulong keys_changed_ = 0;
};

}  // namespace dicewick::platform::gtk
