#include "compat/dualink/recorder_window.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <vector>

namespace tavir::compat {
namespace {

constexpr const char* kWindowClass = "TAVIR";
constexpr const char* kWindowInstance = "dualink";
constexpr unsigned kWidth = 360;
constexpr unsigned kHeight = 150;
// Small enough that the longest line fits the 360-pixel window.
constexpr const char* kFontPattern = "Noto Sans CJK SC:pixelsize=13";
constexpr const char* kFallbackFontPattern = "sans:pixelsize=13";
constexpr int kMessagePadding = 20;
constexpr int kMessageTop = kHeight + 40;
constexpr int kMessageStep = 24;

struct TextLine {
  int x;
  int top;
  const char* text;
};

constexpr TextLine kLines[] = {
    {20, 0, "录制控制 (Record control)(录1个域不选Sunlite2006)"},
    {12, 40, "F11--》录制 / 暂停;    F12--》停止"},
    {12, 70, "F11--》Record/Pause;  F12--》Stop"},
    {3, 95, "击活这窗口控制(Activate the Window to Control)"},
};

// The window manager hints that remove the close box (Motif hints, which most managers honour).
struct MotifHints {
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long inputMode;
  unsigned long status;
};
constexpr unsigned long kMotifHintFunctions = 1;
constexpr unsigned long kMotifFunctionMove = 1UL << 2;
constexpr unsigned long kMotifFunctionMinimize = 1UL << 3;

// Fontconfig and Xft keep caches for the life of the process and never free them. Kept loaded when
// Dualink is unloaded, they stay reachable instead of turning into leaks of an unmapped library.
void PinFontLibraries() {
  for (const char* name : {"libfontconfig.so.1", "libXft.so.2"}) ::dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

}  // namespace

struct RecorderWindow::XState {
  struct MessageWindow {
    std::vector<std::string> lines;
    XftDraw* draw = nullptr;
  };

  Display* display = nullptr;
  int screen = 0;
  XftFont* font = nullptr;
  XftColor colour{};
  bool colourAllocated = false;
  Atom wmProtocols = None;
  Atom wmDelete = None;
  Cursor cursor = None;
  Window main = None;
  XftDraw* mainDraw = nullptr;
  std::map<Window, MessageWindow> messages;
  int messagesShown = 0;

  Window CreateWindow(int x, int y, unsigned width, unsigned height, const std::string& title, bool closable) {
    const Window root = RootWindow(display, screen);
    const unsigned long black = BlackPixel(display, screen);
    // Message windows get a thin white edge so they stand out from the recorder window and a black desktop.
    const Window window = XCreateSimpleWindow(display, root, x, y, width, height, closable ? 1 : 0,
                                              WhitePixel(display, screen), black);

    XStoreName(display, window, title.c_str());
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XClassHint classHint{const_cast<char*>(kWindowInstance), const_cast<char*>(kWindowClass)};
    XSetClassHint(display, window, &classHint);

    XSizeHints size{};
    size.flags = USPosition | PPosition | PMinSize | PMaxSize;
    size.x = x;
    size.y = y;
    size.min_width = size.max_width = static_cast<int>(width);
    size.min_height = size.max_height = static_cast<int>(height);
    XSetWMNormalHints(display, window, &size);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(display, window, &wmHints);
    XSetWMProtocols(display, window, &wmDelete, 1);

    const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&above), 1);
    if (!closable) {
      MotifHints motif{kMotifHintFunctions, kMotifFunctionMove | kMotifFunctionMinimize, 0, 0, 0};
      const Atom motifAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
      XChangeProperty(display, window, motifAtom, motifAtom, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&motif), 5);
    }
    XDefineCursor(display, window, cursor);
    XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonPressMask | FocusChangeMask);
    XMapRaised(display, window);
    return window;
  }

  XftDraw* CreateDraw(Window window) {
    return XftDrawCreate(display, window, DefaultVisual(display, screen), DefaultColormap(display, screen));
  }

  void DrawText(XftDraw* draw, int x, int top, const std::string& text) {
    if (font == nullptr || draw == nullptr) return;
    XftDrawStringUtf8(draw, &colour, font, x, top + font->ascent, reinterpret_cast<const FcChar8*>(text.data()),
                      static_cast<int>(text.size()));
  }

  int TextWidth(const std::string& text) {
    if (font == nullptr) return 8 * static_cast<int>(text.size());
    XGlyphInfo extents{};
    XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()),
                       &extents);
    return extents.xOff;
  }

  int LineHeight() const { return font != nullptr ? font->ascent + font->descent + 4 : 18; }

  void DrawMain() {
    for (const auto& line : kLines) DrawText(mainDraw, line.x, line.top, line.text);
  }

  void OpenMessage(const std::string& text, const std::string& caption) {
    MessageWindow message;
    message.lines = SplitLines(text);
    int width = 0;
    for (const auto& line : message.lines) width = std::max(width, TextWidth(line));
    const int height = LineHeight() * static_cast<int>(message.lines.size());
    const int offset = kMessageStep * (messagesShown++ % 8);
    const Window window = CreateWindow(kMessagePadding + offset, kMessageTop + offset,
                                       static_cast<unsigned>(width + 2 * kMessagePadding),
                                       static_cast<unsigned>(height + 2 * kMessagePadding), caption, true);
    message.draw = CreateDraw(window);
    messages.emplace(window, std::move(message));
  }

  void CloseMessage(Window window) {
    const auto it = messages.find(window);
    if (it == messages.end()) return;
    if (it->second.draw != nullptr) XftDrawDestroy(it->second.draw);
    XDestroyWindow(display, window);
    messages.erase(it);
  }

  void DrawMessage(Window window) {
    const auto it = messages.find(window);
    if (it == messages.end()) return;
    int top = kMessagePadding;
    for (const auto& line : it->second.lines) {
      DrawText(it->second.draw, kMessagePadding, top, line);
      top += LineHeight();
    }
  }

  bool HasFocus() const {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == main;
  }

  ~XState() {
    while (!messages.empty()) CloseMessage(messages.begin()->first);
    if (mainDraw != nullptr) XftDrawDestroy(mainDraw);
    if (main != None) XDestroyWindow(display, main);
    if (colourAllocated) {
      XftColorFree(display, DefaultVisual(display, screen), DefaultColormap(display, screen), &colour);
    }
    if (font != nullptr) XftFontClose(display, font);
    if (cursor != None) XFreeCursor(display, cursor);
    XCloseDisplay(display);
  }
};

RecorderWindow::~RecorderWindow() { Close(); }

bool RecorderWindow::Open(KeyHandler onKey) {
  if (open_.load()) return true;
  PinFontLibraries();
  XInitThreads();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr,
                 "Dualink: no X display; recording without the recorder window, F11 and F12 are not "
                 "available\n");
    return false;
  }
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    XCloseDisplay(display);
    return false;
  }
  auto* x = new XState;
  x->display = display;
  x->screen = DefaultScreen(display);
  onKey_ = std::move(onKey);
  closing_ = false;
  try {
    thread_ = std::thread([this, x] { Run(x); });
  } catch (const std::system_error&) {
    delete x;
    ::close(wakeFd_);
    wakeFd_ = -1;
    return false;
  }
  open_.store(true);
  return true;
}

void RecorderWindow::Close() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(queueMutex_);
    closing_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
  }
  thread_.join();
  std::lock_guard lock(queueMutex_);
  open_.store(false);
  ::close(wakeFd_);
  wakeFd_ = -1;
}

void RecorderWindow::Show(std::string_view text, std::string_view caption) {
  {
    // The eventfd is written and closed under the queue's lock, so no message wakes a closed one.
    std::lock_guard lock(queueMutex_);
    if (open_.load() && !closing_) {
      queue_.push_back({std::string(text), std::string(caption)});
      const std::uint64_t one = 1;
      [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
      return;
    }
  }
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

void RecorderWindow::TakeMessages(XState& x) {
  std::uint64_t count = 0;
  [[maybe_unused]] auto got = ::read(wakeFd_, &count, sizeof count);
  std::deque<Message> messages;
  {
    std::lock_guard lock(queueMutex_);
    messages.swap(queue_);
  }
  for (const auto& message : messages) x.OpenMessage(message.text, message.caption);
}

void RecorderWindow::Run(XState* state) {
  std::unique_ptr<XState> x(state);
  Display* display = x->display;
  x->wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
  x->wmDelete = XInternAtom(display, "WM_DELETE_WINDOW", False);
  x->cursor = XCreateFontCursor(display, XC_xterm);
  x->font = XftFontOpenName(display, x->screen, kFontPattern);
  if (x->font == nullptr) x->font = XftFontOpenName(display, x->screen, kFallbackFontPattern);
  x->colourAllocated = XftColorAllocName(display, DefaultVisual(display, x->screen),
                                         DefaultColormap(display, x->screen), "white", &x->colour) != 0;
  x->main = x->CreateWindow(0, 0, kWidth, kHeight, kRecorderWindowTitle, false);
  x->mainDraw = x->CreateDraw(x->main);
  XFlush(display);

  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  while (true) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      const Window window = event.xany.window;
      switch (event.type) {
        case Expose:
          if (event.xexpose.count != 0) break;
          if (window == x->main) {
            x->DrawMain();
          } else {
            x->DrawMessage(window);
          }
          break;
        case KeyPress: {
          const KeySym key = XLookupKeysym(&event.xkey, 0);
          if (window == x->main) {
            // Keys count only while the window really has the focus, as the operator was told.
            if ((key == XK_F11 || key == XK_F12) && x->HasFocus() && onKey_) {
              onKey_(key == XK_F11 ? RecorderKey::kF11 : RecorderKey::kF12);
            }
          } else if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space) {
            x->CloseMessage(window);
          }
          break;
        }
        case ButtonPress:
          if (window != x->main) x->CloseMessage(window);
          break;
        case ClientMessage:
          // The recorder window has no close box; a message window closes like a message box.
          if (event.xclient.message_type == x->wmProtocols &&
              static_cast<Atom>(event.xclient.data.l[0]) == x->wmDelete && window != x->main) {
            x->CloseMessage(window);
          }
          break;
        default:
          break;
      }
    }
    XFlush(display);
    {
      std::lock_guard lock(queueMutex_);
      if (closing_) break;
    }
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) break;  // the X server went away
    if (fds[1].revents != 0) TakeMessages(*x);
  }
}

}  // namespace tavir::compat
