// screen-watch: measures programs from outside, on the X display they draw to.
//
//   screen-watch first-picture CMD [ARGS...]
//     Starts CMD and prints the milliseconds from the start to the first
//     picture on screen, then ends CMD. A picture is a screen whose sampled
//     pixels differ from the screen before the start in at least a fifth of
//     the samples, in at least four colours (a window's plain fill alone does
//     not count).
//   screen-watch resize PID WxH [WxH...]
//     Resizes the top-level window of process PID to each size in turn, two
//     seconds apart (a display without a window manager obeys at once).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Pixels on a coarse grid of whole rows, one request per row.
std::vector<unsigned long> Sample(Display* d, Window root, int w, int h) {
  std::vector<unsigned long> out;
  for (int row = 1; row < 16; ++row) {
    XImage* img = XGetImage(d, root, 0, h * row / 16, static_cast<unsigned>(w), 1, AllPlanes, ZPixmap);
    if (!img) continue;
    for (int x = 4; x < w; x += 8) out.push_back(XGetPixel(img, x, 0));
    XDestroyImage(img);
  }
  return out;
}

int FirstPicture(Display* d, char** command) {
  Window root = DefaultRootWindow(d);
  const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
  const std::vector<unsigned long> before = Sample(d, root, w, h);
  const double start = Now();
  pid_t child = fork();
  if (child == 0) {
    execvp(command[0], command);
    std::perror(command[0]);
    _exit(127);
  }
  double found = -1;
  while (Now() - start < 20) {
    std::vector<unsigned long> now = Sample(d, root, w, h);
    size_t changed = 0;
    std::set<unsigned long> colours;
    for (size_t i = 0; i < now.size() && i < before.size(); ++i)
      if (now[i] != before[i]) {
        ++changed;
        colours.insert(now[i]);
      }
    if (changed * 5 >= now.size() && colours.size() >= 4) {
      found = (Now() - start) * 1000;
      break;
    }
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "screen-watch: %s ended before drawing\n", command[0]);
      return 1;
    }
    usleep(1000);
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  if (found < 0) {
    std::fprintf(stderr, "screen-watch: no picture from %s within 20 s\n", command[0]);
    return 1;
  }
  std::printf("%.0f\n", found);
  return 0;
}

// The top-level window (a child of the root) whose _NET_WM_PID is pid.
Window WindowOf(Display* d, unsigned long pid) {
  Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
  if (pidAtom == None) return 0;
  Window rootOut = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &rootOut, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data) {
      if (items == 1 && *reinterpret_cast<unsigned long*>(data) == pid) found = children[i];
      XFree(data);
    }
  }
  if (children) XFree(children);
  return found;
}

int Resize(Display* d, unsigned long pid, int argc, char** sizes) {
  Window win = 0;
  for (int i = 0; i < 100 && !win; ++i) {
    win = WindowOf(d, pid);
    if (!win) usleep(50000);
  }
  if (!win) {
    std::fprintf(stderr, "screen-watch: no window of process %lu\n", pid);
    return 1;
  }
  for (int i = 0; i < argc; ++i) {
    unsigned w = 0, h = 0;
    if (std::sscanf(sizes[i], "%ux%u", &w, &h) != 2 || !w || !h) {
      std::fprintf(stderr, "screen-watch: not a size: %s\n", sizes[i]);
      return 2;
    }
    XMoveResizeWindow(d, win, 0, 0, w, h);
    XFlush(d);
    sleep(2);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "screen-watch: cannot open the display\n");
    return 1;
  }
  int status = 2;
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "first-picture" && argc > 2)
    status = FirstPicture(d, argv + 2);
  else if (mode == "resize" && argc > 3)
    status = Resize(d, std::strtoul(argv[2], nullptr, 10), argc - 3, argv + 3);
  else
    std::fprintf(stderr, "usage: screen-watch first-picture CMD [ARGS...] | resize PID WxH [WxH...]\n");
  XCloseDisplay(d);
  return status;
}
