// Our headers first: X11 defines macros such as None.
#include "platform/gtk/hotkeys_x11.hpp"
#include "platform/accelerator.hpp"
#include "platform/gtk/hotkeys_backend.hpp"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <array>
#include <cstring>
#include <vector>

namespace dicewick::platform::gtk {

namespace {

using platform::accelerator::Key;

// Turns shortcut ids into X11 key grabs on the root window and reports presses and releases to the
// handler given with each. An id is split into a key and modifiers, and the key is looked up by
// its position in tables read from the keymap. GDK passes X events to a filter, which matches key
// events against the stored grabs. The tables must be loaded before an id is resolved, so a keymap
// change drops the grabs, reloads the tables and grabs again. A display that is not X11 gets a
// backend that refuses.
struct PhysicalKey {
  Key key;
  const char* xkb_name;  // the key's position, independent of the layout
  KeySym us_keysym;      // what it types on a US layout, for servers without key names
};

// The position decides first, the keysym only when the server gives no such key name. On a French
// layout Key::Q is still "AD01", the key that types an a there. A key missing from this table
// cannot be grabbed.
constexpr std::array kPhysicalKeys{
    PhysicalKey{Key::A, "AC01", XK_a},           PhysicalKey{Key::B, "AB05", XK_b},
    PhysicalKey{Key::C, "AB03", XK_c},           PhysicalKey{Key::D, "AC03", XK_d},
    PhysicalKey{Key::E, "AD03", XK_e},           PhysicalKey{Key::F, "AC04", XK_f},
    PhysicalKey{Key::G, "AC05", XK_g},           PhysicalKey{Key::H, "AC06", XK_h},
    PhysicalKey{Key::I, "AD08", XK_i},           PhysicalKey{Key::J, "AC07", XK_j},
    PhysicalKey{Key::K, "AC08", XK_k},           PhysicalKey{Key::L, "AC09", XK_l},
    PhysicalKey{Key::M, "AB07", XK_m},           PhysicalKey{Key::N, "AB06", XK_n},
    PhysicalKey{Key::O, "AD09", XK_o},           PhysicalKey{Key::P, "AD10", XK_p},
    PhysicalKey{Key::Q, "AD01", XK_q},           PhysicalKey{Key::R, "AD04", XK_r},
    PhysicalKey{Key::S, "AC02", XK_s},           PhysicalKey{Key::T, "AD05", XK_t},
    PhysicalKey{Key::U, "AD07", XK_u},           PhysicalKey{Key::V, "AB04", XK_v},
    PhysicalKey{Key::W, "AD02", XK_w},           PhysicalKey{Key::X, "AB02", XK_x},
    PhysicalKey{Key::Y, "AD06", XK_y},           PhysicalKey{Key::Z, "AB01", XK_z},
    PhysicalKey{Key::Digit1, "AE01", XK_1},      PhysicalKey{Key::Digit2, "AE02", XK_2},
    PhysicalKey{Key::Digit3, "AE03", XK_3},      PhysicalKey{Key::Digit4, "AE04", XK_4},
    PhysicalKey{Key::Digit5, "AE05", XK_5},      PhysicalKey{Key::Digit6, "AE06", XK_6},
    PhysicalKey{Key::Digit7, "AE07", XK_7},      PhysicalKey{Key::Digit8, "AE08", XK_8},
    PhysicalKey{Key::Digit9, "AE09", XK_9},      PhysicalKey{Key::Digit0, "AE10", XK_0},
    PhysicalKey{Key::F1, "FK01", XK_F1},         PhysicalKey{Key::F2, "FK02", XK_F2},
    PhysicalKey{Key::F3, "FK03", XK_F3},         PhysicalKey{Key::F4, "FK04", XK_F4},
    PhysicalKey{Key::F5, "FK05", XK_F5},         PhysicalKey{Key::F6, "FK06", XK_F6},
    PhysicalKey{Key::F7, "FK07", XK_F7},         PhysicalKey{Key::F8, "FK08", XK_F8},
    PhysicalKey{Key::F9, "FK09", XK_F9},         PhysicalKey{Key::F10, "FK10", XK_F10},
    PhysicalKey{Key::F11, "FK11", XK_F11},       PhysicalKey{Key::F12, "FK12", XK_F12},
    PhysicalKey{Key::Space, "SPCE", XK_space},   PhysicalKey{Key::Enter, "RTRN", XK_Return},
    PhysicalKey{Key::Tab, "TAB\0", XK_Tab},      PhysicalKey{Key::Backspace, "BKSP", XK_BackSpace},
    PhysicalKey{Key::Delete, "DELE", XK_Delete}, PhysicalKey{Key::Home, "HOME", XK_Home},
    PhysicalKey{Key::End, "END\0", XK_End},      PhysicalKey{Key::PageUp, "PGUP", XK_Prior},
    PhysicalKey{Key::PageDown, "PGDN", XK_Next}, PhysicalKey{Key::Up, "UP\0\0", XK_Up},
    PhysicalKey{Key::Down, "DOWN", XK_Down},     PhysicalKey{Key::Left, "LEFT", XK_Left},
    PhysicalKey{Key::Right, "RGHT", XK_Right},   PhysicalKey{Key::Minus, "AE11", XK_minus},
    PhysicalKey{Key::Equal, "AE12", XK_equal},   PhysicalKey{Key::Comma, "AB08", XK_comma},
    PhysicalKey{Key::Period, "AB09", XK_period}, PhysicalKey{Key::Slash, "AB10", XK_slash},
};

// XKB key names are four bytes, padded with NULs.
unsigned long name_code(const char* name) {
  // The first byte ends up highest: "AC01" gives 0x41433031 and "UP\0\0" gives 0x55500000. Four
  // bytes are read even past a NUL, so a two-letter name must spell out its padding; "UP" alone
  // holds only three bytes.
  unsigned long code = 0;
  for (int i = 0; i < XkbKeyNameLength; ++i) code = (code << 8) | static_cast<unsigned char>(name[i]);
  return code;
}

// Null means the key has no entry, which resolve reports as a failure and grab as Refused.
const PhysicalKey* physical(Key key) {
  for (const auto& entry : kPhysicalKeys) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

}  // namespace

X11HotKeys::X11HotKeys(GdkDisplay* display)
    : display_(display), xdisplay_(gdk_x11_display_get_xdisplay(display)), root_(DefaultRootWindow(xdisplay_)) {
  // A held key then repeats presses without releases in between, so one
  // hold counts as one press.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(xdisplay_, True, &supported);
  // The tables are filled before the filter and the signal are connected, since both callbacks
  // depend on them.
  reload_keymap();
  gdk_window_add_filter(nullptr, &X11HotKeys::on_event, this);
  keys_changed_ = g_signal_connect(gdk_keymap_get_for_display(display_), "keys-changed",
                                   G_CALLBACK(&X11HotKeys::on_keys_changed), this);
}

// The filter and the signal hold a raw pointer to this object, so they go first; the filter is
// removed with the same function and data it was added with.
X11HotKeys::~X11HotKeys() {
  g_signal_handler_disconnect(gdk_keymap_get_for_display(display_), keys_changed_);
  gdk_window_remove_filter(nullptr, &X11HotKeys::on_event, this);
  for (const auto& [id, grab] : grabs_) {
    // A keycode of 0 marks an entry that the server holds no grab for.
    if (grab.keycode) ungrab_keys(grab.keycode, grab.modifiers);
  }
  XFlush(xdisplay_);
}

void X11HotKeys::reload_keymap() {
  names_.clear();
  // Asking for no map parts yields a bare keyboard description, which XkbGetNames then fills with
  // the key names. If either call fails, names_ stays empty and resolve falls back to keysyms.
  if (XkbDescPtr keyboard = XkbGetMap(xdisplay_, 0, XkbUseCoreKbd)) {
    if (XkbGetNames(xdisplay_, XkbKeyNamesMask, keyboard) == Success && keyboard->names && keyboard->names->keys) {
      // The counter is an int because a KeyCode is one byte and could never pass a maximum of 255.
      for (int code = keyboard->min_key_code; code <= keyboard->max_key_code; ++code) {
        const char* name = keyboard->names->keys[code].name;
        // If two keycodes carry the same name, emplace keeps the lower one.
        if (name[0]) names_.emplace(name_code(name), static_cast<KeyCode>(code));
      }
    }
    XkbFreeKeyboard(keyboard, 0, True);
  }

  // Which modifier bits Alt, Super and NumLock sit on in this keymap.
  masks_ = Masks{};
  if (XModifierKeymap* map = XGetModifierMapping(xdisplay_)) {
    unsigned int alt = 0, super = 0, num_lock = 0;
    // The map has one row of max_keypermod keycodes for each modifier, and unused places hold 0.
    // The row number is also the bit number: Mod1 is row 3, so its bit is 1 << 3 = 8, and a
    // NumLock found in row 4 gives 16.
    for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
      for (int k = 0; k < map->max_keypermod; ++k) {
        const KeyCode code = map->modifiermap[modifier * map->max_keypermod + k];
        if (!code) continue;
        const KeySym sym = XkbKeycodeToKeysym(xdisplay_, code, 0, 0);
        const unsigned int bit = 1u << modifier;
        // The first row found wins: with Alt_L on Mod1 and Meta_L on Mod4, alt stays 8 and does
        // not become a mask of two bits, which would demand both modifiers at once.
        if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R) alt |= alt ? 0 : bit;
        if (sym == XK_Super_L || sym == XK_Super_R) super |= super ? 0 : bit;
        if (sym == XK_Num_Lock) num_lock |= num_lock ? 0 : bit;
      }
    }
    XFreeModifiermap(map);
    // Alt and Super keep the defaults of Masks when no key carries them; num_lock becomes 0, which
    // merely repeats two of the grab variants.
    if (alt) masks_.alt = alt;
    if (super) masks_.super = super;
    masks_.num_lock = num_lock;
  }
}

// Gives the keycode and modifier mask for an id under the current tables. The results are valid
// only until the next reload_keymap, and only when this returns true.
bool X11HotKeys::resolve(HotKeyId id, KeyCode& keycode, unsigned int& modifiers) const {
  const auto combination = platform::accelerator::combination_of(id);
  const PhysicalKey* key = physical(combination.key);
  if (!key) return false;
  keycode = 0;
  if (auto it = names_.find(name_code(key->xkb_name)); it != names_.end()) keycode = it->second;
  if (!keycode) keycode = XKeysymToKeycode(xdisplay_, key->us_keysym);
  if (!keycode) return false;
  modifiers = 0;
  if (combination.modifiers & platform::accelerator::kControl) modifiers |= ControlMask;
  if (combination.modifiers & platform::accelerator::kShift) modifiers |= ShiftMask;
  if (combination.modifiers & platform::accelerator::kAlt) modifiers |= masks_.alt;
  if (combination.modifiers & platform::accelerator::kSuper) modifiers |= masks_.super;
  return true;
}

// A passive grab matches the modifier state exactly, so a shortcut grabbed once would go dead with
// CapsLock or NumLock on. It is therefore grabbed in four variants, and counts as held only if
// none of them fails.
bool X11HotKeys::grab_keys(KeyCode keycode, unsigned int modifiers) {
  const unsigned int variants[] = {0, LockMask, masks_.num_lock, LockMask | masks_.num_lock};
  // Xlib reports a refused grab later, as an error event that would otherwise reach GDK's handler
  // and end the program. The trap catches it, and XSync waits until the server has answered the
  // four requests.
  gdk_x11_display_error_trap_push(display_);
  for (unsigned int variant : variants) {
    XGrabKey(xdisplay_, keycode, modifiers | variant, root_, False, GrabModeAsync, GrabModeAsync);
  }
  XSync(xdisplay_, False);
  if (gdk_x11_display_error_trap_pop(display_) == 0) return true;
  // BadAccess: another client holds it. Drop the variants we did get.
  ungrab_keys(keycode, modifiers);
  return false;
}

// Uses the current NumLock mask, so it must run before reload_keymap changes that mask, or the
// variants grabbed with the old one would stay behind.
void X11HotKeys::ungrab_keys(KeyCode keycode, unsigned int modifiers) {
  const unsigned int variants[] = {0, LockMask, masks_.num_lock, LockMask | masks_.num_lock};
  gdk_x11_display_error_trap_push(display_);
  for (unsigned int variant : variants) XUngrabKey(xdisplay_, keycode, modifiers | variant, root_);
  XSync(xdisplay_, False);
  gdk_x11_display_error_trap_pop_ignored(display_);
}

// The handler is stored only once the server has granted the grab, so a refusal leaves grabs_ as
// it was.
GrabOutcome X11HotKeys::grab(HotKeyId id, std::function<void(KeyState)> handler) {
  if (grabs_.count(id)) return GrabOutcome::Refused;
  Grab entry;
  if (!resolve(id, entry.keycode, entry.modifiers)) return GrabOutcome::Refused;
  // The server lets one client grab the same combination twice, so a clash between two ids has to
  // be found here. Otherwise releasing one would take the key from the other.
  for (const auto& [other, grab] : grabs_) {
    if (grab.keycode == entry.keycode && grab.modifiers == entry.modifiers) return GrabOutcome::Refused;
  }
  if (!grab_keys(entry.keycode, entry.modifiers)) return GrabOutcome::Refused;
  entry.handler = std::move(handler);
  grabs_.emplace(id, std::move(entry));
  return GrabOutcome::Registered;
}

void X11HotKeys::release(HotKeyId id) {
  auto it = grabs_.find(id);
  if (it == grabs_.end()) return;
  if (it->second.keycode) ungrab_keys(it->second.keycode, it->second.modifiers);
  grabs_.erase(it);
}

GdkFilterReturn X11HotKeys::on_event(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  auto* event = static_cast<XEvent*>(xevent);
  // The xkey member of the event union is valid only for these two types.
  if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
  return static_cast<X11HotKeys*>(self)->handle(event->xkey);
}

GdkFilterReturn X11HotKeys::handle(const XKeyEvent& key) {
  // Grabs are made with owner_events False, so their events name the root window; key events for
  // the program's own windows pass on to GTK.
  if (key.window != root_) return GDK_FILTER_CONTINUE;
  std::function<void(KeyState)> handler;
  KeyState state = KeyState::Pressed;
  if (key.type == KeyPress) {
    // Lock bits are masked out before the comparison. With Alt on 8, Super on 64 and NumLock on
    // 16, Ctrl+Shift under NumLock arrives as 4 + 1 + 16 = 21, and 21 & 77 = 5 equals the stored
    // modifiers.
    const unsigned int relevant = ControlMask | ShiftMask | masks_.alt | masks_.super;
    for (auto& [id, grab] : grabs_) {
      if (grab.keycode != key.keycode || (key.state & relevant) != grab.modifiers) continue;
      if (grab.pressed) return GDK_FILTER_REMOVE;  // auto-repeat of a held key
      grab.pressed = true;
      handler = grab.handler;
      break;
    }
  } else {
    // Tools and people let go of the modifiers first: a release belongs to
    // the pressed grab of its key, whatever the modifiers say by then.
    for (auto& [id, grab] : grabs_) {
      // For Ctrl+D with Ctrl let go first, the state no longer contains Ctrl, but the keycode and
      // the pressed flag still find the grab.
      if (grab.keycode != key.keycode || !grab.pressed) continue;
      grab.pressed = false;
      handler = grab.handler;
      state = KeyState::Released;
      break;
    }
  }
  if (!handler) return GDK_FILTER_CONTINUE;
  handler(state);  // a copy: the handler may change the grabs
  return GDK_FILTER_REMOVE;
}

void X11HotKeys::on_keys_changed(GdkKeymap*, gpointer data) {
  auto* self = static_cast<X11HotKeys*>(data);
  // The old grabs are dropped while masks_ still describes the keymap they were made with.
  for (auto& [id, grab] : self->grabs_) {
    if (grab.keycode) self->ungrab_keys(grab.keycode, grab.modifiers);
    grab.keycode = 0;
    grab.pressed = false;
  }
  self->reload_keymap();
  // An entry that cannot be resolved or grabbed now keeps its id and handler with keycode 0, so
  // the next keymap change tries it again.
  for (auto& [id, grab] : self->grabs_) {
    KeyCode keycode = 0;
    unsigned int modifiers = 0;
    if (self->resolve(id, keycode, modifiers) && self->grab_keys(keycode, modifiers)) {
      grab.keycode = keycode;
      grab.modifiers = modifiers;
    }
  }
}

namespace {

// Desktops whose display is not X11 (a native Wayland session without
// XWayland) have no global grabs: every shortcut reports itself unavailable.
class NoHotKeys final : public HotKeys {
 public:
  GrabOutcome grab(HotKeyId, std::function<void(KeyState)>) override { return GrabOutcome::Refused; }
  void release(HotKeyId) override {}
};

}  // namespace

std::unique_ptr<HotKeys> make_hotkeys() {
  GdkDisplay* display = gdk_display_get_default();
  // The type check comes before construction because X11HotKeys asks the display for its Xlib
  // connection at once. Having no default display leads to the refusing backend too.
  if (display && GDK_IS_X11_DISPLAY(display)) return std::make_unique<X11HotKeys>(display);
  return std::make_unique<NoHotKeys>();
}

}  // namespace dicewick::platform::gtk
