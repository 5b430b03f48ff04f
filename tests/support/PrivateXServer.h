#pragma once
// A private X server for tests and benchmarks that run copies of the program on the xcb platform,
// and a client of it that watches their windows (POSIX and X11 only).

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <string>
#include <vector>

// Every wait below on the X server is cut off after this.
constexpr std::chrono::seconds XWaitLimit{10};

// Who may connect to a TPrivateXServer.
enum class TXServerAccess {
  xaLocal,      // local clients only, through the server's Unix socket
  xaTcpForAll,  // also over TCP, from any client, without authorization: for tests only
};

// A private X server for copies on the xcb platform: Xvfb on a display number it picks itself,
// ended with the object.
class TPrivateXServer {
 public:
  // OPTIONS are further Xvfb options, such as {"-extension", "X-Resource"}, which turns that
  // extension off.
  explicit TPrivateXServer(TXServerAccess access = TXServerAccess::xaLocal,
                           const std::vector<std::string>& options = {});
  ~TPrivateXServer();
  TPrivateXServer(const TPrivateXServer&) = delete;
  TPrivateXServer& operator=(const TPrivateXServer&) = delete;

  // The server's display, as ":N"; empty when it did not start (no Xvfb installed, say).
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A client of an X server that sees top-level windows being mapped, sees their first frame
// arrive, and asks them to close as a window manager's close box does. It paints the root window
// in a colour that the program never uses, so a mapped window that still shows that colour has
// not been painted yet (the program's windows have no background of their own).
class TScreenWatcher {
 public:
  explicit TScreenWatcher(const std::string& display);
  ~TScreenWatcher();
  TScreenWatcher(const TScreenWatcher&) = delete;
  TScreenWatcher& operator=(const TScreenWatcher&) = delete;

  bool ready() const { return ready_; }

  // Drops the events the server has sent so far; returns how many of them mapped a top-level
  // window.
  int Discard();

  // Waits until a top-level window is mapped, at most XWaitLimit. Returns the window, or 0.
  xcb_window_t WaitForMap();

  // Waits until the middle of WINDOW no longer shows the root's colour, at most XWaitLimit;
  // returns whether it was painted.
  bool WaitForPaint(xcb_window_t window);

  // Sends WINDOW the WM_DELETE_WINDOW request of a window manager's close box.
  void RequestClose(xcb_window_t window);

 private:
  static constexpr uint32_t UnpaintedColour = 0xff00ff;  // magenta on a 24-bit screen

  // The atom named NAME, or 0.
  xcb_atom_t Atom(const char* name);

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
  bool ready_ = false;
};
