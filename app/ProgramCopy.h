#pragma once
// Starting and watching copies of the program from tests and benchmarks (POSIX and X11 only).

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <string>
#include <vector>

// Starts PROGRAM with the command-line ARGUMENTS (none by default), standard input from /dev/null
// and standard output and error into the file OUTPUT. Its environment is this process's, with
// each "NAME=value" of VARIABLES put in place of the inherited NAME (of two with one NAME, the
// later counts). Returns the child's process ID, or -1.
pid_t StartProgramCopy(const std::string& program, const std::vector<std::string>& variables,
                       const std::string& output, const std::vector<std::string>& arguments = {});

// True when an open file description holds a lock on the file at PATH. Looks without taking the
// lock, so it never gets in the way of a copy that is starting.
bool IsLockHeld(const std::string& path);

// Every wait below on the X server is cut off after this.
constexpr std::chrono::seconds XWaitLimit{10};

// A private X server for copies on the xcb platform: Xvfb on a display number it picks itself,
// ended with the object.
class PrivateXServer {
 public:
  PrivateXServer();
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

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
class ScreenWatcher {
 public:
  explicit ScreenWatcher(const std::string& display);
  ~ScreenWatcher();
  ScreenWatcher(const ScreenWatcher&) = delete;
  ScreenWatcher& operator=(const ScreenWatcher&) = delete;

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
