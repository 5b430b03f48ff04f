#pragma once
// Test helper for the window tests: running the application's event loop as the program does.

#include <QApplication>
#include <QTimer>
#include <functional>

// Runs the application's event loop as the program does, `action` first; the loop's exit code,
// or -1 when the loop was still running after five seconds.
inline int RunEventLoopAfter(const std::function<void()>& action) {
  QTimer start;
  start.setSingleShot(true);
  QObject::connect(&start, &QTimer::timeout, action);
  start.start(0);
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
  giveUp.start(5000);
  return QApplication::exec();
}
