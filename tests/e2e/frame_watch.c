/* Watches one window's frames on the screen for white flashes.
 *
 *   frame_watch WINDOW_ID SECONDS WORST_FRAME.ppm
 *
 * Grabs the screen under the window (its current place and size, read anew
 * for every grab) as fast as the X server gives it, with MIT-SHM, for SECONDS
 * or until SIGTERM. In each grab it counts the pixels that lie in a run of at
 * least 24 light pixels on one row (every channel 0xE8 or more: white, or a
 * default GTK window background): an area nobody has painted yet, as opposed
 * to a light glint or the stroke of a digit. It writes the grab with the most
 * such pixels to WORST_FRAME.ppm and prints one JSON line:
 *
 *   {"frames":N,"sizes":K,"white_frames":N,"white_max":N,"worst_size":"WxH",
 *    "grabs_per_second":F}
 *
 * sizes is the number of window sizes seen (the window grew or shrank K - 1
 * times while watched). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

enum { kMinRun = 24, kLight = 0xE8, kMaxSizes = 64 };

static volatile sig_atomic_t stop_now = 0;
static void on_term(int sig) {
  (void)sig;
  stop_now = 1;
}

static int ignore_errors(Display *d, XErrorEvent *e) {
  (void)d;
  (void)e;
  return 0;
}

static double now_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

static int shift_of(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    s++;
  }
  return s;
}

/* Pixels of the w x h grab that sit in light runs of kMinRun or more. */
static long light_run_pixels(XImage *img, int w, int h) {
  int rs = shift_of(img->red_mask), gs = shift_of(img->green_mask), bs = shift_of(img->blue_mask);
  long total = 0;
  for (int y = 0; y < h; y++) {
    const unsigned int *row = (const unsigned int *)(img->data + (long)y * img->bytes_per_line);
    int run = 0;
    for (int x = 0; x <= w; x++) {
      int light = 0;
      if (x < w) {
        unsigned int p = row[x];
        light = ((p >> rs) & 0xff) >= kLight && ((p >> gs) & 0xff) >= kLight && ((p >> bs) & 0xff) >= kLight;
      }
      if (light) {
        run++;
      } else {
        if (run >= kMinRun) total += run;
        run = 0;
      }
    }
  }
  return total;
}

/* Writes w x h pixels of data (rows of w pixels, laid out as in img) as a PPM. */
static void write_ppm(const char *path, const XImage *img, const char *data, int w, int h) {
  FILE *f = fopen(path, "wb");
  if (!f) return;
  int rs = shift_of(img->red_mask), gs = shift_of(img->green_mask), bs = shift_of(img->blue_mask);
  fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (int y = 0; y < h; y++) {
    const unsigned int *row = (const unsigned int *)(data + (long)y * w * 4);
    for (int x = 0; x < w; x++) {
      unsigned char rgb[3] = {(row[x] >> rs) & 0xff, (row[x] >> gs) & 0xff, (row[x] >> bs) & 0xff};
      fwrite(rgb, 1, 3, f);
    }
  }
  fclose(f);
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: frame_watch WINDOW_ID SECONDS WORST_FRAME.ppm\n");
    return 2;
  }
  Window window = (Window)strtoul(argv[1], NULL, 0);
  double seconds = atof(argv[2]);
  Display *d = XOpenDisplay(NULL);
  if (!d || !XShmQueryExtension(d)) {
    fprintf(stderr, "frame_watch: no X display with MIT-SHM\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  signal(SIGTERM, on_term);
  signal(SIGINT, on_term);

  int screen = DefaultScreen(d);
  Window root = RootWindow(d, screen);
  int sw = DisplayWidth(d, screen), sh = DisplayHeight(d, screen);
  XShmSegmentInfo shm;
  XImage *img = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, NULL, &shm, sw, sh);
  if (!img || img->bits_per_pixel != 32) {
    fprintf(stderr, "frame_watch: needs a 32-bit pixel screen\n");
    return 1;
  }
  shm.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * img->height, IPC_CREAT | 0600);
  shm.shmaddr = img->data = shmat(shm.shmid, NULL, 0);
  shm.readOnly = False;
  XShmAttach(d, &shm);
  XSync(d, False);
  shmctl(shm.shmid, IPC_RMID, NULL);
  char *worst = malloc((size_t)sw * sh * 4);

  long frames = 0, white_frames = 0, white_max = 0;
  int worst_w = 0, worst_h = 0;
  int sizes[kMaxSizes][2];
  int size_count = 0;
  double started = now_seconds();
  while (!stop_now && now_seconds() - started < seconds) {
    XWindowAttributes attrs;
    Window child;
    int x, y;
    if (!XGetWindowAttributes(d, window, &attrs) || attrs.map_state != IsViewable ||
        !XTranslateCoordinates(d, window, root, 0, 0, &x, &y, &child)) {
      continue;
    }
    int w = attrs.width, h = attrs.height;
    if (x < 0) {
      w += x;
      x = 0;
    }
    if (y < 0) {
      h += y;
      y = 0;
    }
    if (x + w > sw) w = sw - x;
    if (y + h > sh) h = sh - y;
    if (w <= 0 || h <= 0) continue;
    img->width = w;
    img->height = h;
    img->bytes_per_line = w * 4;
    if (!XShmGetImage(d, root, img, x, y, AllPlanes)) continue;
    frames++;
    int known = 0;
    for (int i = 0; i < size_count; i++) known |= sizes[i][0] == attrs.width && sizes[i][1] == attrs.height;
    if (!known && size_count < kMaxSizes) {
      sizes[size_count][0] = attrs.width;
      sizes[size_count][1] = attrs.height;
      size_count++;
    }
    long white = light_run_pixels(img, w, h);
    if (white > 0) white_frames++;
    if (white > white_max || worst_w == 0) {
      if (white > white_max) white_max = white;
      worst_w = w;
      worst_h = h;
      memcpy(worst, img->data, (size_t)w * 4 * h);
    }
  }
  double took = now_seconds() - started;
  if (worst_w > 0) write_ppm(argv[3], img, worst, worst_w, worst_h);
  printf(
      "{\"frames\":%ld,\"sizes\":%d,\"white_frames\":%ld,\"white_max\":%ld,\"worst_size\":\"%dx%d\","
      "\"grabs_per_second\":%.1f}\n",
      frames, size_count, white_frames, white_max, worst_w, worst_h, took > 0 ? frames / took : 0.0);
  fflush(stdout);
  XShmDetach(d, &shm);
  shmdt(shm.shmaddr);
  XCloseDisplay(d);
  return 0;
}
