/* damage_watch: times, from outside, when an X client first paints its window and each frame after.
 *
 *   damage_watch --name TITLE [--probe X,Y,RRGGBB] [--timeout SECONDS]
 *
 * Start it before the program. It waits for a new top-level window whose title (WM_NAME or
 * _NET_WM_NAME) is TITLE, follows XDamage on it and its child windows, and prints one line per
 * event, times in CLOCK_MONOTONIC ns:
 *   ready T              the root is watched: launch the program now
 *   target WID PID T     the window was mapped (PID from _NET_WM_PID, 0 when unset)
 *   expose T             its first Expose
 *   paint T              the first damage after which the pixel (X, Y) of the window has the colour
 *                        RRGGBB: the program has drawn its scene. Without --probe, the first damage
 *                        at all, which the server's own map and the frame's decorations also cause.
 *   frame T              a burst of damage; events less than 2 ms apart are one frame
 *   key T STATE KEYSYM   a key press reached the window (a copy of what the program gets)
 *   gone T EVENTS FRAMES the window was destroyed, or SIGTERM/SIGINT came
 * Exits 0 after "gone", 1 when no window matched within the timeout (default 30 s). */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { max_windows = 256 };
static const long long burst_gap_ns = 2000000; /* events closer than this belong to one frame */

static volatile sig_atomic_t stop_requested;
static Display *dpy;
static Window watched[max_windows];
static Damage damages[max_windows];
static int watched_count;
static Window root, target = None;
static Damage root_damage = None; /* any drawing on the screen, until the first paint */
static const char *title;
static int probe, probe_x, probe_y, painted;
static unsigned long probe_rgb;

static long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void on_signal(int sig) {
    (void)sig;
    stop_requested = 1;
}

static int ignore_x_error(Display *d, XErrorEvent *e) {
    (void)d;
    (void)e; /* windows come and go while we look at them */
    return 0;
}

/* Watches damage on w; returns 0 when the table is full. */
static int watch_damage(Window w) {
    for (int i = 0; i < watched_count; i++)
        if (watched[i] == w) return 1;
    if (watched_count == max_windows) return 0;
    watched[watched_count] = w;
    damages[watched_count] = XDamageCreate(dpy, w, XDamageReportNonEmpty);
    watched_count++;
    return 1;
}

static void forget_all_but(Window keep) {
    int kept = 0;
    for (int i = 0; i < watched_count; i++) {
        if (watched[i] == keep) {
            watched[kept] = watched[i];
            damages[kept++] = damages[i];
        } else {
            XDamageDestroy(dpy, damages[i]);
            XSelectInput(dpy, watched[i], NoEventMask);
        }
    }
    watched_count = kept;
}

static void watch_descendants(Window w) {
    Window tree_root, parent, *children = NULL;
    unsigned int n = 0;
    if (!XQueryTree(dpy, w, &tree_root, &parent, &children, &n)) return;
    for (unsigned int i = 0; i < n; i++) {
        XSelectInput(dpy, children[i], SubstructureNotifyMask);
        watch_damage(children[i]);
        watch_descendants(children[i]);
    }
    if (children) XFree(children);
}

static int title_is(Window w, const char *wanted) {
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom net_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    int same = 0;
    if (XGetWindowProperty(dpy, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        same = type == utf8 && strcmp((const char *)data, wanted) == 0;
        XFree(data);
        if (same) return 1;
    }
    char *name = NULL;
    if (XFetchName(dpy, w, &name) && name) {
        same = strcmp(name, wanted) == 0;
        XFree(name);
    }
    return same;
}

/* Whether the pixel (x, y) of w shows rgb (0xRRGGBB); false while it cannot be read. */
/* One channel of PIXEL, under MASK, as 8 bits: its top 8 bits, or narrower ones spread over 0 to 255. */
static unsigned long channel8(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0, bits = 0;
    while (!(mask & 1)) { mask >>= 1; shift++; }
    while (mask >> bits) bits++;
    unsigned long value = (pixel >> shift) & mask;
    return bits >= 8 ? value >> (bits - 8) : value * 255 / mask;
}

/* Whether the pixel (X, Y) of W shows RGB (0xRRGGBB), read through the window's visual at any depth. */
static int pixel_is(Window w, int x, int y, unsigned long rgb) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(dpy, w, &attributes)) return 0;
    XImage *img = XGetImage(dpy, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0;
    unsigned long pixel = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    const Visual *v = attributes.visual;
    return (channel8(pixel, v->red_mask) << 16 | channel8(pixel, v->green_mask) << 8 | channel8(pixel, v->blue_mask)) == rgb;
}

static unsigned long window_pid(Window w) {
    Atom pid_atom = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after, pid = 0;
    unsigned char *data = NULL;
    if (XGetWindowProperty(dpy, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count == 1) pid = *(unsigned long *)data;
        XFree(data);
    }
    return pid;
}

/* Makes w the window to follow if its title matches; returns whether it did. */
static int try_target(Window w, long long t) {
    if (!title_is(w, title)) return 0;
    target = w;
    forget_all_but(w);
    XSelectInput(dpy, root, NoEventMask);
    XSelectInput(dpy, w, StructureNotifyMask | SubstructureNotifyMask | ExposureMask | KeyPressMask);
    watch_descendants(w);
    printf("target 0x%lx %lu %lld\n", w, window_pid(w), t);
    return 1;
}

int main(int argc, char **argv) {
    double timeout_s = 30;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--name") && i + 1 < argc) {
            title = argv[++i];
        } else if (!strcmp(argv[i], "--probe") && i + 1 < argc) {
            probe = sscanf(argv[++i], "%d,%d,%lx", &probe_x, &probe_y, &probe_rgb) == 3;
            if (!probe) {
                fprintf(stderr, "damage_watch: --probe takes X,Y,RRGGBB\n");
                return 2;
            }
        } else if (!strcmp(argv[i], "--timeout") && i + 1 < argc) {
            timeout_s = atof(argv[++i]);
        } else {
            fprintf(stderr, "usage: damage_watch --name TITLE [--probe X,Y,RRGGBB] [--timeout SECONDS]\n");
            return 2;
        }
    }
    if (!title) {
        fprintf(stderr, "damage_watch: --name is required\n");
        return 2;
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_signal; /* no SA_RESTART: poll returns EINTR */
    sigaction(SIGTERM, &sa, NULL);
    sigaction(SIGINT, &sa, NULL);

    dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "damage_watch: cannot open display\n");
        return 2;
    }
    int damage_event, damage_error;
    if (!XDamageQueryExtension(dpy, &damage_event, &damage_error)) {
        fprintf(stderr, "damage_watch: the X server has no DAMAGE extension\n");
        return 2;
    }
    int major = 1, minor = 1;
    XDamageQueryVersion(dpy, &major, &minor);
    XSetErrorHandler(ignore_x_error);
    root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    root_damage = XDamageCreate(dpy, root, XDamageReportNonEmpty);
    XSync(dpy, False);
    printf("ready %lld\n", now_ns());

    long long deadline = now_ns() + (long long)(timeout_s * 1e9);
    long long last_event = 0;
    long events = 0, frames = 0;
    int exposed = 0;
    while (!stop_requested) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            long long t = now_ns();
            if (ev.type == damage_event + XDamageNotify) {
                XDamageNotifyEvent *de = (XDamageNotifyEvent *)&ev;
                XDamageSubtract(dpy, de->damage, None, None);
                if (de->damage == root_damage) {
                    /* a window mapped before we could select on it sends no MapNotify: look again */
                    for (int i = 0; i < watched_count && target == None; i++) {
                        XWindowAttributes wa;
                        if (XGetWindowAttributes(dpy, watched[i], &wa) && wa.map_state != IsUnmapped)
                            try_target(watched[i], t);
                    }
                    if (target != None && !painted && (!probe || pixel_is(target, probe_x, probe_y, probe_rgb))) {
                        painted = 1;
                        printf("paint %lld\n", t);
                    }
                    if (painted) {
                        XDamageDestroy(dpy, root_damage);
                        root_damage = None;
                    }
                    continue;
                }
                if (target == None) continue; /* a candidate drew before being mapped */
                events++;
                if (!painted && (!probe || pixel_is(target, probe_x, probe_y, probe_rgb))) {
                    painted = 1;
                    printf("paint %lld\n", t);
                }
                if (t - last_event >= burst_gap_ns) {
                    frames++;
                    printf("frame %lld\n", t);
                }
                last_event = t;
            } else if (ev.type == CreateNotify) {
                Window w = ev.xcreatewindow.window;
                if (target == None && ev.xcreatewindow.parent == root) {
                    /* watch from birth, so the first paint cannot slip by before the map is seen */
                    XSelectInput(dpy, w, StructureNotifyMask | ExposureMask);
                    watch_damage(w);
                    XWindowAttributes wa; /* a round trip: mapped before we selected? */
                    if (XGetWindowAttributes(dpy, w, &wa) && wa.map_state != IsUnmapped) try_target(w, t);
                } else if (target != None && ev.xcreatewindow.parent != root) {
                    XSelectInput(dpy, w, SubstructureNotifyMask);
                    watch_damage(w);
                }
            } else if (ev.type == MapNotify && target == None && ev.xmap.event == ev.xmap.window) {
                try_target(ev.xmap.window, t);
            } else if (ev.type == Expose && ev.xexpose.window == target && target != None && !exposed) {
                exposed = 1;
                printf("expose %lld\n", t);
            } else if (ev.type == KeyPress && target != None) {
                const char *sym = XKeysymToString(XLookupKeysym(&ev.xkey, 0));
                printf("key %lld %u %s\n", t, ev.xkey.state, sym ? sym : "?");
            } else if (ev.type == DestroyNotify && ev.xdestroywindow.window == target && target != None) {
                stop_requested = 1;
                break;
            }
        }
        XFlush(dpy);
        if (stop_requested) break;
        if (target == None && now_ns() > deadline) {
            fprintf(stderr, "damage_watch: no window titled \"%s\" appeared within %.0f s\n", title, timeout_s);
            return 1;
        }
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        if (poll(&p, 1, 200) < 0 && errno != EINTR) break;
    }
    printf("gone %lld %ld %ld\n", now_ns(), events, frames);
    XCloseDisplay(dpy);
    return 0;
}
