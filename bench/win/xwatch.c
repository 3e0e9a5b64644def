/* Watches top-level X windows from outside, for timing a program's windows
 * on a display without a window manager (where the program's windows are
 * children of the root window). Times are CLOCK_MONOTONIC.
 *
 *   xwatch start [--match TEXT] [--paint QUIET_MS] [--timeout SEC] [--log FILE] -- CMD [ARG...]
 *       Starts CMD (its output to FILE, else nowhere) and reports its windows
 *       as they come:
 *         start T0_NS PID
 *         map MS XID NAME        a top-level window was mapped
 *         name MS XID NAME       a mapped top-level window changed its name
 *         match MS XID           the first mapped window whose name contains
 *                                TEXT (without --match: the first one mapped)
 *         exited STATUS          CMD ended (after a match: when it ends)
 *       With --paint, the drawing on screen (X DAMAGE) is watched from just
 *       before CMD starts, and after the match goes on until QUIET_MS pass
 *       with nothing drawn inside the matched window:
 *         damage MS X Y W H      a rectangle drawn inside the window
 *         painted MS EVENTS PAINTS
 *                                the last drawing before the quiet time,
 *                                the rectangles drawn after the window was
 *                                mapped, and the paints they came in (runs
 *                                of rectangles less than 5 ms apart)
 *       MS counts from just before CMD was started. After a match xwatch
 *       waits for CMD to end and exits with status 0; if CMD ends before a
 *       match, or the time runs out (CMD is then killed), with status 1.
 *
 *   xwatch names XID [--timeout SEC]
 *       Reports, until killed, the window goes or the time runs out:
 *         ready NS NAME          watching; the window's name now
 *         name NS NAME           the window's name was set (NAME is what it
 *                                holds when looked at, maybe a later one)
 *         map NS XID NAME        another top-level window was mapped
 *         unmap NS XID           a top-level window was unmapped
 *         end NS
 *
 *   xwatch steps XID --count N --area X Y W H [--key KEY[,KEY...]] [--quiet MS] [--same-name] [--wait SEC]
 *       Presses KEY (default Return; "ctrl+2" with Control held; several
 *       take turns) N times through XTEST, one press at a time: each waits
 *       until the window's name has changed (with --same-name not: for keys
 *       that change only the drawing) and the area (root coordinates) has
 *       been drawn, with MS (default 15) quiet after the last drawing in it.
 *       Reports, per press:
 *         step I NAME_MS PAINT_MS NAME
 *                                from the press to the name change and to
 *                                the last drawing in the area
 *         stuck I                nothing within SEC (default 10) seconds: the
 *                                run ends
 *
 *   xwatch repeat [DELAY_MS INTERVAL_MS]
 *       Sets the keyboard's auto-repeat (first repeat after DELAY_MS, then one
 *       every INTERVAL_MS) and prints "repeat DELAY_MS INTERVAL_MS" as the
 *       server has it.
 *
 * Names are the window's _NET_WM_NAME (UTF-8), else WM_NAME.
 */
#define _GNU_SOURCE
#include <X11/XKBlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static Display *dpy;
static Atom net_wm_name, utf8_string;
static int damage_event = -1; /* the DamageNotify event type, once watched */

static long long now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

/* Windows may go away between an event and our look at them. */
static int ignore_errors(Display *d, XErrorEvent *e) {
  (void)d;
  (void)e;
  return 0;
}

/* The window's name with newlines and tabs turned into blanks; "" if none. */
static void window_name(Window w, char *out, size_t size) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  out[0] = '\0';
  if (XGetWindowProperty(dpy, w, net_wm_name, 0, 1024, False, utf8_string, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == utf8_string && format == 8) {
    snprintf(out, size, "%.*s", (int)count, (char *)data);
  } else {
    if (data) XFree(data);
    data = NULL;
    char *name = NULL;
    if (XFetchName(dpy, w, &name) && name) {
      snprintf(out, size, "%s", name);
      XFree(name);
    }
  }
  if (data) XFree(data);
  for (char *p = out; *p; ++p)
    if (*p == '\n' || *p == '\r' || *p == '\t') *p = ' ';
}

/* Waits up to the deadline for X events; 0 when the time is up. */
static int wait_events(long long deadline) {
  for (;;) {
    if (XPending(dpy)) return 1;
    long long left = deadline - now_ns();
    if (left <= 0) return 0;
    struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
    int ms = (int)(left / 1000000) + 1;
    if (ms > 50) ms = 50; /* so that a child's end is noticed soon */
    if (poll(&p, 1, ms) < 0 && errno != EINTR) return 0;
    if (!XPending(dpy)) return -1; /* nothing yet: let the caller look around */
  }
}

#define MAX_WINDOWS 4096
static Window mapped[MAX_WINDOWS];
static long long mapped_at[MAX_WINDOWS];
static int nmapped;

static long long map_time(Window w) {
  for (int i = 0; i < nmapped; ++i)
    if (mapped[i] == w) return mapped_at[i];
  return 0;
}

static int is_mapped(Window w) {
  for (int i = 0; i < nmapped; ++i)
    if (mapped[i] == w) return 1;
  return 0;
}
static void set_mapped(Window w, int on) {
  for (int i = 0; i < nmapped; ++i)
    if (mapped[i] == w) {
      if (!on) {
        --nmapped;
        mapped[i] = mapped[nmapped];
        mapped_at[i] = mapped_at[nmapped];
      }
      return;
    }
  if (on && nmapped < MAX_WINDOWS) {
    mapped[nmapped] = w;
    mapped_at[nmapped++] = now_ns();
  }
}

/* Every rectangle drawn anywhere on the screen comes as a DamageNotify on
 * the root window. */
static int watch_damage(void) {
  int event_base, error_base;
  if (!XDamageQueryExtension(dpy, &event_base, &error_base)) {
    fprintf(stderr, "xwatch: the X server has no DAMAGE extension\n");
    return 0;
  }
  damage_event = event_base + XDamageNotify;
  XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportRawRectangles);
  return 1;
}

typedef struct {
  int x, y, w, h;
} Rect;

static int overlaps(Rect a, XRectangle b) {
  return b.x < a.x + a.w && a.x < b.x + (int)b.width && b.y < a.y + a.h && a.y < b.y + (int)b.height;
}

static Rect window_rect(Window w) {
  XWindowAttributes at;
  Rect r = {0, 0, 0, 0};
  if (XGetWindowAttributes(dpy, w, &at)) {
    r.x = at.x;
    r.y = at.y;
    r.w = at.width + 2 * at.border_width;
    r.h = at.height + 2 * at.border_width;
  }
  return r;
}

typedef struct {
  long long t;
  XRectangle area;
} Drawn;

#define PAINT_GAP_NS 5000000LL

/* After the match: the drawing inside the window until it has been quiet
 * for quiet_ms; drawn holds what came before. */
static void paint_end(Window w, long long t0, long long matched, Drawn *drawn, size_t ndrawn, double quiet_ms,
                      long long deadline) {
  const Rect r = window_rect(w);
  const long long quiet = (long long)(quiet_ms * 1e6);
  /* Nothing of the window is on screen before it is mapped. */
  const long long shown = map_time(w) ? map_time(w) : matched;
  long long last = 0, previous = 0;
  int events = 0, paints = 0;
  for (size_t k = 0;; ++k) {
    Drawn d;
    if (k < ndrawn) {
      d = drawn[k];
    } else {
      long long until = (last > matched ? last : matched) + quiet;
      if (until > deadline) until = deadline;
      int got = wait_events(until);
      if (got == 0) break;
      if (got < 0) continue;
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type != damage_event) continue;
      d.t = now_ns();
      d.area = ((XDamageNotifyEvent *)&ev)->area;
    }
    if (!overlaps(r, d.area) || d.t < shown) continue;
    printf("damage %.3f %d %d %d %d\n", (d.t - t0) / 1e6, d.area.x, d.area.y, d.area.width, d.area.height);
    ++events;
    if (!previous || d.t - previous >= PAINT_GAP_NS) ++paints;
    previous = last = d.t;
  }
  printf("painted %.3f %d %d\n", last ? (last - t0) / 1e6 : -1.0, events, paints);
  fflush(stdout);
}

static int cmd_start(int argc, char **argv) {
  const char *match = NULL, *log = "/dev/null";
  double timeout = 120;
  double quiet_ms = -1;
  int i = 0;
  for (; i < argc; ++i) {
    if (!strcmp(argv[i], "--match") && i + 1 < argc) match = argv[++i];
    else if (!strcmp(argv[i], "--timeout") && i + 1 < argc) timeout = atof(argv[++i]);
    else if (!strcmp(argv[i], "--paint") && i + 1 < argc) quiet_ms = atof(argv[++i]);
    else if (!strcmp(argv[i], "--log") && i + 1 < argc) log = argv[++i];
    else if (!strcmp(argv[i], "--")) { ++i; break; }
    else { fprintf(stderr, "xwatch start: unknown option %s\n", argv[i]); return 2; }
  }
  if (i >= argc) { fprintf(stderr, "xwatch start: no command\n"); return 2; }

  Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  if (quiet_ms >= 0 && !watch_damage()) return 2;
  XSync(dpy, False);
  /* What is drawn before the match, kept until the window is known. */
  size_t ndrawn = 0, cap = 0;
  Drawn *drawn = NULL;

  fflush(stdout);
  long long t0 = now_ns();
  pid_t pid = fork();
  if (pid < 0) { perror("fork"); return 1; }
  if (pid == 0) {
    close(ConnectionNumber(dpy));
    int null_fd = open("/dev/null", O_RDWR), log_fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (null_fd < 0 || log_fd < 0) _exit(126);
    dup2(null_fd, 0);
    dup2(log_fd, 1);
    dup2(log_fd, 2);
    execvp(argv[i], argv + i);
    _exit(127);
  }
  printf("start %lld %d\n", t0, (int)pid);
  fflush(stdout);

  long long deadline = t0 + (long long)(timeout * 1e9);
  char name[2048];
  for (;;) {
    int got = wait_events(deadline);
    if (got == 0) {
      printf("timeout\n");
      fflush(stdout);
      kill(pid, SIGKILL);
      waitpid(pid, NULL, 0);
      return 1;
    }
    if (got < 0) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) { printf("exited %d\n", status); return 1; }
      continue;
    }
    XEvent ev;
    XNextEvent(dpy, &ev);
    long long t = now_ns();
    double ms = (t - t0) / 1e6;
    Window w = 0;
    int named = 0;
    if (ev.type == damage_event) {
      if (ndrawn == cap) {
        cap = cap ? 2 * cap : 1024;
        drawn = realloc(drawn, cap * sizeof *drawn);
        if (!drawn) return 1;
      }
      drawn[ndrawn].t = t;
      drawn[ndrawn].area = ((XDamageNotifyEvent *)&ev)->area;
      ++ndrawn;
      continue;
    }
    switch (ev.type) {
      case CreateNotify:
        if (ev.xcreatewindow.parent == root)
          XSelectInput(dpy, ev.xcreatewindow.window, PropertyChangeMask | StructureNotifyMask);
        break;
      case MapNotify:
        if (ev.xmap.event != root) break;
        w = ev.xmap.window;
        set_mapped(w, 1);
        window_name(w, name, sizeof name);
        printf("map %.3f 0x%lx %s\n", ms, (unsigned long)w, name);
        named = 1;
        break;
      case UnmapNotify:
        if (ev.xunmap.event == root) set_mapped(ev.xunmap.window, 0);
        break;
      case DestroyNotify:
        if (ev.xdestroywindow.event == root) set_mapped(ev.xdestroywindow.window, 0);
        break;
      case PropertyNotify:
        if ((ev.xproperty.atom == net_wm_name || ev.xproperty.atom == XA_WM_NAME) && is_mapped(ev.xproperty.window)) {
          w = ev.xproperty.window;
          window_name(w, name, sizeof name);
          printf("name %.3f 0x%lx %s\n", ms, (unsigned long)w, name);
          named = 1;
        }
        break;
    }
    fflush(stdout);
    if (named && (!match || strstr(name, match))) {
      printf("match %.3f 0x%lx\n", ms, (unsigned long)w);
      fflush(stdout);
      if (quiet_ms >= 0) paint_end(w, t0, t, drawn, ndrawn, quiet_ms, deadline);
      free(drawn);
      XCloseDisplay(dpy);
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      printf("exited %d\n", status);
      return 0;
    }
  }
}

static volatile sig_atomic_t stop;
static void on_signal(int s) { (void)s; stop = 1; }

static int cmd_names(int argc, char **argv) {
  if (argc < 1) { fprintf(stderr, "xwatch names: no window\n"); return 2; }
  Window w = (Window)strtoul(argv[0], NULL, 0);
  double timeout = 600;
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "--timeout") && i + 1 < argc) timeout = atof(argv[++i]);
  struct sigaction sa = {0};
  sa.sa_handler = on_signal;
  sigaction(SIGTERM, &sa, NULL);
  sigaction(SIGINT, &sa, NULL);

  Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSelectInput(dpy, w, PropertyChangeMask | StructureNotifyMask);
  XSync(dpy, False);
  char name[2048];
  window_name(w, name, sizeof name);
  printf("ready %lld %s\n", now_ns(), name);
  fflush(stdout);
  long long deadline = now_ns() + (long long)(timeout * 1e9);
  while (!stop) {
    int got = wait_events(deadline);
    if (got == 0) break;
    if (got < 0) continue;
    XEvent ev;
    XNextEvent(dpy, &ev);
    long long t = now_ns();
    if (ev.type == DestroyNotify && ev.xdestroywindow.window == w) break;
    if (ev.type == MapNotify && ev.xmap.event == root && ev.xmap.window != w) {
      window_name(ev.xmap.window, name, sizeof name);
      printf("map %lld 0x%lx %s\n", t, (unsigned long)ev.xmap.window, name);
    } else if (ev.type == UnmapNotify && ev.xunmap.event == root && ev.xunmap.window != w) {
      printf("unmap %lld 0x%lx\n", t, (unsigned long)ev.xunmap.window);
    } else if (ev.type == PropertyNotify && ev.xproperty.window == w && ev.xproperty.atom == net_wm_name) {
      /* One _NET_WM_NAME change for every caption the program sets. */
      window_name(w, name, sizeof name);
      printf("name %lld %s\n", t, name);
    }
    fflush(stdout);
  }
  printf("end %lld\n", now_ns());
  return 0;
}

static int cmd_steps(int argc, char **argv) {
  if (argc < 1) { fprintf(stderr, "xwatch steps: no window\n"); return 2; }
  Window w = (Window)strtoul(argv[0], NULL, 0);
  long count = 0;
  Rect area = {0, 0, 0, 0};
  const char *key = "Return";
  double quiet_ms = 15;
  int same_name = 0;
  double wait_s = 10;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--count") && i + 1 < argc) count = atol(argv[++i]);
    else if (!strcmp(argv[i], "--key") && i + 1 < argc) key = argv[++i];
    else if (!strcmp(argv[i], "--quiet") && i + 1 < argc) quiet_ms = atof(argv[++i]);
    else if (!strcmp(argv[i], "--same-name")) same_name = 1;
    else if (!strcmp(argv[i], "--wait") && i + 1 < argc) wait_s = atof(argv[++i]);
    else if (!strcmp(argv[i], "--area") && i + 4 < argc) {
      area.x = atoi(argv[++i]);
      area.y = atoi(argv[++i]);
      area.w = atoi(argv[++i]);
      area.h = atoi(argv[++i]);
    } else { fprintf(stderr, "xwatch steps: unknown option %s\n", argv[i]); return 2; }
  }
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(dpy, &event_base, &error_base, &major, &minor)) {
    fprintf(stderr, "xwatch steps: the X server has no XTEST extension\n");
    return 1;
  }
  /* The keys that take turns, each maybe with Control. */
  KeyCode codes[8];
  int ctrl[8], keys = 0;
  char list[256];
  snprintf(list, sizeof list, "%s", key);
  for (char *save = NULL, *k = strtok_r(list, ",", &save); k && keys < 8; k = strtok_r(NULL, ",", &save)) {
    ctrl[keys] = !strncmp(k, "ctrl+", 5);
    codes[keys] = XKeysymToKeycode(dpy, XStringToKeysym(ctrl[keys] ? k + 5 : k));
    if (!codes[keys]) keys = -100;
    ++keys;
  }
  const KeyCode control = XKeysymToKeycode(dpy, XK_Control_L);
  if (keys <= 0 || count <= 0 || area.w <= 0 || area.h <= 0) { fprintf(stderr, "xwatch steps: bad arguments\n"); return 2; }
  XSelectInput(dpy, w, PropertyChangeMask | StructureNotifyMask);
  if (!watch_damage()) return 1;
  XSync(dpy, False);
  const long long quiet = (long long)(quiet_ms * 1e6);
  char name[2048];
  window_name(w, name, sizeof name);
  for (long i = 1; i <= count; ++i) {
    /* Whatever the last step left behind is not this step's. */
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
    }
    const int k = (int)((i - 1) % keys);
    if (ctrl[k]) {
      XTestFakeKeyEvent(dpy, control, True, CurrentTime);
      XFlush(dpy);
    }
    const long long pressed = now_ns();
    XTestFakeKeyEvent(dpy, codes[k], True, CurrentTime);
    XTestFakeKeyEvent(dpy, codes[k], False, CurrentTime);
    if (ctrl[k]) XTestFakeKeyEvent(dpy, control, False, CurrentTime);
    XFlush(dpy);
    long long named = same_name ? pressed : 0, painted = 0;
    const long long limit = pressed + (long long)(wait_s * 1e9);
    for (;;) {
      long long until = painted && named ? painted + quiet : limit;
      if (until > limit) until = limit;
      int got = wait_events(until);
      if (got == 0) break;
      if (got < 0) continue;
      XEvent ev;
      XNextEvent(dpy, &ev);
      const long long t = now_ns();
      if (ev.type == PropertyNotify && ev.xproperty.window == w && ev.xproperty.atom == net_wm_name) {
        if (!named) named = t;
        window_name(w, name, sizeof name);
      } else if (ev.type == damage_event && overlaps(area, ((XDamageNotifyEvent *)&ev)->area)) {
        painted = t;
      } else if (ev.type == DestroyNotify && ev.xdestroywindow.window == w) {
        break;
      }
    }
    if (!named || !painted) {
      printf("stuck %ld\n", i);
      return 1;
    }
    printf("step %ld %.3f %.3f %s\n", i, (named - pressed) / 1e6, (painted - pressed) / 1e6, name);
    fflush(stdout);
  }
  return 0;
}

static int cmd_repeat(int argc, char **argv) {
  /* Key presses sent through XTEST repeat as the XTEST keyboard is set, the
   * core keyboard as the core one: every keyboard device gets the setting. */
  if (argc == 2) {
    int set = 0;
    for (unsigned id = 0; id < 64; ++id)
      set |= XkbSetAutoRepeatRate(dpy, id, (unsigned)atoi(argv[0]), (unsigned)atoi(argv[1]));
    XSync(dpy, False);
    if (!set) {
      fprintf(stderr, "xwatch repeat: the server has no keyboard extension\n");
      return 1;
    }
  }
  unsigned delay = 0, interval = 0;
  if (!XkbGetAutoRepeatRate(dpy, XkbUseCoreKbd, &delay, &interval)) return 1;
  printf("repeat %u %u\n", delay, interval);
  return 0;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: xwatch start [--match TEXT] [--paint QUIET_MS] [--timeout SEC] -- CMD [ARG...]\n"
                    "       xwatch names XID [--timeout SEC]\n"
                    "       xwatch steps XID --count N --area X Y W H [--key KEY] [--quiet MS] [--wait SEC]\n"
                    "       xwatch repeat [DELAY_MS INTERVAL_MS]\n");
    return 2;
  }
  dpy = XOpenDisplay(NULL);
  if (!dpy) { fprintf(stderr, "xwatch: cannot open display\n"); return 1; }
  XSetErrorHandler(ignore_errors);
  net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
  utf8_string = XInternAtom(dpy, "UTF8_STRING", False);
  if (!strcmp(argv[1], "start")) return cmd_start(argc - 2, argv + 2);
  if (!strcmp(argv[1], "names")) return cmd_names(argc - 2, argv + 2);
  if (!strcmp(argv[1], "steps")) return cmd_steps(argc - 2, argv + 2);
  if (!strcmp(argv[1], "repeat")) return cmd_repeat(argc - 2, argv + 2);
  fprintf(stderr, "xwatch: unknown command %s\n", argv[1]);
  return 2;
}
