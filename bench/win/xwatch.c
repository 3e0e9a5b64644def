/* Watches top-level X windows from outside, for timing a program's windows
 * on a display without a window manager (where the program's windows are
 * children of the root window). Times are CLOCK_MONOTONIC.
 *
 *   xwatch start [--match TEXT] [--timeout SEC] [--log FILE] -- CMD [ARG...]
 *       Starts CMD (its output to FILE, else nowhere) and reports its windows
 *       as they come:
 *         start T0_NS PID
 *         map MS XID NAME        a top-level window was mapped
 *         name MS XID NAME       a mapped top-level window changed its name
 *         match MS XID           the first mapped window whose name contains
 *                                TEXT (without --match: the first one mapped)
 *         exited STATUS          CMD ended (after a match: when it ends)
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
 *   xwatch repeat [DELAY_MS INTERVAL_MS]
 *       Sets the keyboard's auto-repeat (first repeat after DELAY_MS, then one
 *       every INTERVAL_MS) and prints "repeat DELAY_MS INTERVAL_MS" as the
 *       server has it.
 *
 * Names are the window's _NET_WM_NAME (UTF-8), else WM_NAME.
 */
#define _GNU_SOURCE
#include <X11/XKBlib.h>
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
static int nmapped;

static int is_mapped(Window w) {
  for (int i = 0; i < nmapped; ++i)
    if (mapped[i] == w) return 1;
  return 0;
}
static void set_mapped(Window w, int on) {
  for (int i = 0; i < nmapped; ++i)
    if (mapped[i] == w) {
      if (!on) mapped[i] = mapped[--nmapped];
      return;
    }
  if (on && nmapped < MAX_WINDOWS) mapped[nmapped++] = w;
}

static int cmd_start(int argc, char **argv) {
  const char *match = NULL, *log = "/dev/null";
  double timeout = 120;
  int i = 0;
  for (; i < argc; ++i) {
    if (!strcmp(argv[i], "--match") && i + 1 < argc) match = argv[++i];
    else if (!strcmp(argv[i], "--timeout") && i + 1 < argc) timeout = atof(argv[++i]);
    else if (!strcmp(argv[i], "--log") && i + 1 < argc) log = argv[++i];
    else if (!strcmp(argv[i], "--")) { ++i; break; }
    else { fprintf(stderr, "xwatch start: unknown option %s\n", argv[i]); return 2; }
  }
  if (i >= argc) { fprintf(stderr, "xwatch start: no command\n"); return 2; }

  Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);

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
    fprintf(stderr, "usage: xwatch start [--match TEXT] [--timeout SEC] -- CMD [ARG...]\n"
                    "       xwatch names XID [--timeout SEC]\n"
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
  if (!strcmp(argv[1], "repeat")) return cmd_repeat(argc - 2, argv + 2);
  fprintf(stderr, "xwatch: unknown command %s\n", argv[1]);
  return 2;
}
