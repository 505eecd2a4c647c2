/*
 * Puts a status icon with a popup menu in the tray and turns its mouse and menu signals into calls
 * of the handlers in TrayIconOptions. create_menu parks a menu in pending_menu_; create_icon takes
 * it from there or builds one, then stores the icon in icons_ under its id. The signal handlers
 * carry bare pointers to that Icon, so it has to outlive their connections. after_docked holds
 * work back until an icon is embedded or a time limit passes.
 */
#include "platform/gtk/gtk_tray.hpp"

#include <gtk/gtk.h>

namespace dicewick::platform::gtk {

struct StatusIconTray::Menu {
  GtkWidget* widget = nullptr;  // owned (ref-sunk)
  std::vector<TrayMenuItem> items;
  ~Menu() {
    if (widget) {
      // Destroying the menu destroys its items too, and with their signal connections the ItemData
      // each one owns; the unref then drops our own reference.
      gtk_widget_destroy(widget);
      g_object_unref(widget);
    }
  }
};

struct StatusIconTray::Icon {
  std::string id;
  GtkStatusIcon* status_icon = nullptr;
  std::unique_ptr<Menu> menu;
  TrayIconOptions icon_options;
  ~Icon() {
    if (status_icon) {
      gtk_status_icon_set_visible(status_icon, FALSE);
      g_object_unref(status_icon);
    }
  }
};

namespace {

// Belongs to one item's "activate" connection, which deletes it; the icon is only borrowed.
struct ItemData {
  StatusIconTray::Icon* icon;
  std::string id;
};

std::optional<TrayRect> rect_of(GtkStatusIcon* status_icon) {
  GdkScreen* screen = nullptr;
  GdkRectangle area{};
  GtkOrientation orientation;
  if (!gtk_status_icon_get_geometry(status_icon, &screen, &area, &orientation)) return std::nullopt;
  // Popover module: until the tray has docked and sized the icon GTK reports
  // a 1 x 1 rectangle at the screen's corner, which is no place to open the
  // popover at; answering none lets the placement fall back instead.
  if (!gtk_status_icon_is_embedded(status_icon) || area.width <= 1 || area.height <= 1) return std::nullopt;
  // GDK gives logical pixels, the answer is physical. On a monitor of scale 2, an icon at (1000,
  // 10) of 24 x 24 becomes (2000, 20) of 48 x 48.
  double scale = 1;
  if (GdkDisplay* display = gdk_display_get_default()) {
    if (GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, area.x, area.y)) {
      scale = gdk_monitor_get_scale_factor(monitor);
    }
  }
  return TrayRect{area.x * scale,      area.y * scale,  area.width * scale,
                  area.height * scale, Units::Physical, Units::Physical};
}

double scale_at(double x, double y) {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor =
      display ? gdk_display_get_monitor_at_point(display, static_cast<int>(x), static_cast<int>(y)) : nullptr;
  return monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
}

std::optional<MouseButton> button_of(guint button) {
  switch (button) {
    case 1: return MouseButton::Left;
    case 2: return MouseButton::Middle;
    case 3: return MouseButton::Right;
    default: return std::nullopt;
  }
}

void popup(StatusIconTray::Icon* icon, guint button, guint32 time);

// Serves both press and release. A double click reports Down, Up, Down, Other, Up, so counting
// Down events still gives two presses.
gboolean on_button(GtkStatusIcon* status_icon, GdkEventButton* event, gpointer data) {
  auto* icon = static_cast<StatusIconTray::Icon*>(data);
  auto button = button_of(event->button);
  TrayEvent out;
  out.kind = TrayEvent::Kind::Other;
  // Double and triple presses come on top of their single presses: they are
  // no clicks of their own.
  if (button && (event->type == GDK_BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE)) {
    out.kind = TrayEvent::Kind::Click;
    out.button = *button;
    out.state = event->type == GDK_BUTTON_PRESS ? ButtonState::Down : ButtonState::Up;
  }
  double scale = scale_at(event->x_root, event->y_root);
  out.x = event->x_root * scale;
  out.y = event->y_root * scale;
  // While the icon has no usable place, out.rect keeps its default value.
  if (auto rect = rect_of(status_icon)) out.rect = *rect;
  // Only the press opens the menu; the release of the same click must not open it again.
  bool left_menu = icon->icon_options.menu_on_left_click && out.kind == TrayEvent::Kind::Click &&
                   out.button == MouseButton::Left && out.state == ButtonState::Down;
  if (icon->icon_options.on_event) icon->icon_options.on_event(out);
  if (left_menu) popup(icon, event->button, event->time);
  // The left button is ours alone; the right one goes on to "popup-menu".
  return event->button == 1 ? TRUE : FALSE;
}

void on_popup_menu(GtkStatusIcon*, guint button, guint activate_time, gpointer data) {
  popup(static_cast<StatusIconTray::Icon*>(data), button, activate_time);
}

void on_item(GtkMenuItem*, gpointer data) {
  auto* item = static_cast<ItemData*>(data);
  if (item->icon->icon_options.on_menu) item->icon->icon_options.on_menu(item->id);
}

}  // namespace

namespace {

void popup(StatusIconTray::Icon* icon, guint button, guint32 time) {
  if (!icon->menu || !icon->menu->widget) return;
  // gtk_status_icon_position_menu expects the status icon as its user data, hence the icon in that
  // argument.
  gtk_menu_popup(GTK_MENU(icon->menu->widget), nullptr, nullptr, gtk_status_icon_position_menu, icon->status_icon,
                 button, time);
}

}  // namespace

StatusIconTray::StatusIconTray() = default;
// On an error the half-built menu frees itself and pending_menu_ keeps what it held; on success
// the new menu replaces it.
Status StatusIconTray::create_menu(const std::vector<TrayMenuItem>& items) {
  auto menu = std::make_unique<Menu>();
  menu->widget = gtk_menu_new();
  if (!menu->widget) return make_error("the tray menu cannot be created");
  g_object_ref_sink(menu->widget);
  for (const auto& item : items) {
    if (item.id.empty()) return make_error("a tray menu item has no id");
    GtkWidget* widget = gtk_menu_item_new_with_label(item.label.c_str());
    if (!widget) return make_error("the tray menu item " + item.id + " cannot be created");
    gtk_menu_shell_append(GTK_MENU_SHELL(menu->widget), widget);
    gtk_widget_show(widget);
  }
  menu->items = items;
  pending_menu_ = std::move(menu);
  return {};
}

Status StatusIconTray::create_icon(TrayIconOptions icon_options) {
  if (icons_.count(icon_options.id))
    return make_error("a tray icon with the id " + icon_options.id + " exists already");
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  // A failed write skips the close through the &&, which is why the error path below closes the
  // loader itself.
  bool decoded = gdk_pixbuf_loader_write(loader, icon_options.png.data(), icon_options.png.size(), &error) &&
                 gdk_pixbuf_loader_close(loader, &error);
  GdkPixbuf* pixbuf = decoded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!pixbuf) {
    // The message copies GLib's text before the error is cleared. Data that decodes without
    // yielding a picture leaves no error, and then the message ends without a reason.
    std::string message =
        std::string("the tray icon image cannot be decoded") + (error ? ": " : "") + (error ? error->message : "");
    g_clear_error(&error);
    if (!decoded) gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return make_error(message);
  }
  auto icon = std::make_unique<Icon>();
  icon->id = icon_options.id;
  icon->status_icon = gtk_status_icon_new_from_pixbuf(pixbuf);
  // The pixbuf belongs to the loader, so the loader may go only now that the status icon holds its
  // own reference.
  g_object_unref(loader);
  if (!icon->status_icon) return make_error("the tray icon cannot be created");

  // The menu made last serves, unless the icon names other items.
  if (!pending_menu_ || (!icon_options.menu.empty() && icon_options.menu.size() != pending_menu_->items.size())) {
    // Even an empty list makes a menu here, so the icon's menu can be used below without a null
    // check.
    if (auto made = create_menu(icon_options.menu); !made) return made;
  }
  // Taking the menu empties pending_menu_: the next icon gets a menu of its own.
  icon->menu = std::move(pending_menu_);
  icon->icon_options = std::move(icon_options);

  GList* children = gtk_container_get_children(GTK_CONTAINER(icon->menu->widget));
  std::size_t index = 0;
  for (GList* child = children; child; child = child->next, ++index) {
    // Children come back in the order they were appended, one per item, so the same index finds
    // the item's id.
    auto* data = new ItemData{icon.get(), icon->menu->items[index].id};
    g_signal_connect_data(
        child->data, "activate", G_CALLBACK(on_item), data,
        [](gpointer data, GClosure*) { delete static_cast<ItemData*>(data); }, GConnectFlags{});
  }
  g_list_free(children);

  // No gtk_status_icon_set_name: the icon's window is docked already, and naming it unrealizes
  // and docks it again, which leaves GDK thawing the new window's updates without their freeze
  // (a Gdk-CRITICAL at every start). The window's class name is the program's, set at start.
  gtk_status_icon_set_title(icon->status_icon, icon->icon_options.tooltip.c_str());
  gtk_status_icon_set_tooltip_text(icon->status_icon, icon->icon_options.tooltip.c_str());
  g_signal_connect(icon->status_icon, "button-press-event", G_CALLBACK(on_button), icon.get());
  g_signal_connect(icon->status_icon, "button-release-event", G_CALLBACK(on_button), icon.get());
  g_signal_connect(icon->status_icon, "popup-menu", G_CALLBACK(on_popup_menu), icon.get());
  gtk_status_icon_set_visible(icon->status_icon, TRUE);
  // Moving the pointer into the map leaves the Icon at its address, so the pointers given to the
  // signals above stay valid.
  icons_[icon->id] = std::move(icon);
  return {};
}

struct StatusIconTray::DockWait {
  std::function<void()> then;
  GtkStatusIcon* icon = nullptr;
  gulong embedded_handler = 0;
  guint timeout = 0;
  guint idle = 0;

  // Once: stop waiting, then run on the next idle turn of the loop, after
  // the redraws GTK has queued (the icon's first picture among them).
  void fire() {
    // idle is never reset, so it also marks a wait that has already fired.
    if (idle) return;
    if (embedded_handler) g_signal_handler_disconnect(icon, embedded_handler);
    embedded_handler = 0;
    if (timeout) g_source_remove(timeout);
    timeout = 0;
    idle = g_idle_add(
        +[](gpointer data) -> gboolean {
          auto* wait = static_cast<DockWait*>(data);
          // The work is moved out first because it may call after_docked again, which destroys
          // this wait while the work is still running.
          auto then = std::move(wait->then);
          wait->then = nullptr;
          if (then) then();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  ~DockWait() {
    if (embedded_handler) g_signal_handler_disconnect(icon, embedded_handler);
    if (timeout) g_source_remove(timeout);
    // If then is still set, the idle source has not run and must be removed; once it has run, its
    // id is stale.
    if (idle && then) g_source_remove(idle);
  }
};

StatusIconTray::~StatusIconTray() = default;

void StatusIconTray::after_docked(std::function<void()> then, unsigned at_most_ms) {
  // Replaces any earlier wait, whose work is dropped if it has not run yet.
  dock_wait_ = std::make_unique<DockWait>();
  DockWait* wait = dock_wait_.get();
  wait->then = std::move(then);
  if (!icons_.empty()) {
    wait->icon = icons_.begin()->second->status_icon;
    // An icon docked before this call would send no further notification, so it is asked directly.
    if (gtk_status_icon_is_embedded(wait->icon)) {
      wait->fire();
      return;
    }
    wait->embedded_handler =
        g_signal_connect(wait->icon, "notify::embedded", G_CALLBACK(+[](GObject* icon, GParamSpec*, gpointer data) {
                           // The property also notifies when the icon loses its place, which must
                           // not end the wait.
                           if (gtk_status_icon_is_embedded(GTK_STATUS_ICON(icon))) {
                             static_cast<DockWait*>(data)->fire();
                           }
                         }),
                         wait);
  }
  // Also the only trigger when there is no icon. With a limit of 150 ms and docking after 40 ms,
  // fire removes this timeout at 40 ms.
  wait->timeout = g_timeout_add(
      at_most_ms,
      +[](gpointer data) -> gboolean {
        auto* wait = static_cast<DockWait*>(data);
        // Returning G_SOURCE_REMOVE ends this source, so its id is cleared to keep fire from
        // removing it as well.
        wait->timeout = 0;
        wait->fire();
        return G_SOURCE_REMOVE;
      },
      wait);
}

Result<std::optional<TrayRect>> StatusIconTray::icon_rect(const std::string& id) {
  auto it = icons_.find(id);
  // An unknown id is no error: it answers an empty rectangle, just as an icon not yet docked does.
  if (it == icons_.end()) return std::optional<TrayRect>();
  return rect_of(it->second->status_icon);
}

}  // namespace dicewick::platform::gtk
