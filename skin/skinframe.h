// The skin's own window frame: a frameless top-level window that paints a border and a title bar
// (caption, minimize and close) and holds the skinned window as its client, unmoved and unresized.
#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QWidget>

// A title-bar button, named "Minimize" or "Close" for screen readers; it never takes the keyboard
// focus.
class TSkinCaptionButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum TGlyph { cbMinimize, cbClose };
  TSkinCaptionButton(TGlyph glyph, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  TGlyph glyph_;
  bool hovered_ = false;
};

// The title bar: drags its window, opens the system menu on a right click, ignores double clicks.
class TSkinTitleBar : public QWidget {
  Q_OBJECT
 public:
  explicit TSkinTitleBar(QWidget* parent);
  TSkinCaptionButton* MinimizeButton() const { return minimize_; }
  TSkinCaptionButton* CloseButton() const { return close_; }

 signals:
  void SystemMenuRequested(const QPoint& globalPos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TSkinCaptionButton* minimize_;
  TSkinCaptionButton* close_;
  bool dragging_ = false;
  QPoint dragOffset_;  // pointer position minus window position while dragging by hand
};

// Holds one skinned window (the client) below its title bar. Closing either closes both; the
// client keeps its size, its controls and its focus order; Alt+F4 closes, Alt+Space opens the
// system menu, which keeps the desktop's own look.
class TSkinFrame : public QWidget {
  Q_OBJECT
 public:
  // Takes `client`, a top-level window, into a new frame placed where the client would have been
  // shown; shows the frame when the client was visible.
  explicit TSkinFrame(QWidget* client);

  QWidget* Client() const { return client_; }
  TSkinTitleBar* TitleBar() const { return titleBar_; }
  QMenu* SystemMenu() { return &systemMenu_; }
  // Top-left of the client area within the frame.
  static QPoint ClientOffset();

  void setCaptionButtonHints(bool on);
  // With the skin's look, or (the default) in the desktop's own.
  void setSystemMenuSkinned(bool on);
  void ShowSystemMenu(const QPoint& globalPos);
  // Lets the arrow keys move the window, Enter keeps the place, Escape goes back.
  void BeginKeyboardMove();
  // Gives the client back to the desktop's own frame, where it stands now, and ends this frame.
  void Release();

 protected:
  // Follows the client: its show, hide and close, size, title, icon and leaving the frame.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Closes only when the client agrees to close.
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The system menu's entries and their actions.
  void BuildSystemMenu();
  // Sizes the frame to the client's size plus title bar and border.
  void FitClient();
  // Gives the client's widgets their own or inherited fonts again after the frame let them go.
  void RestoreFonts(QWidget* client) const;
  // Greys the system menu's entries that do not apply now.
  void UpdateSystemMenu();
  void EndKeyboardMove(bool keep);
  // True when the client asked for a minimize button, or is a plain window that asked for none.
  bool CanMinimize() const;

  QPointer<QWidget> client_;
  QPointer<QWidget> clientParent_;  // the client's parent before it came into the frame
  Qt::WindowFlags clientFlags_;
  QHash<QWidget*, QFont> ownFonts_;  // widgets of the client with fonts of their own
  TSkinTitleBar* titleBar_;
  QMenu systemMenu_;  // no parent: the skin's style sheet does not reach it
  QAction* restoreAction_;
  QAction* moveAction_;
  QAction* sizeAction_;
  QAction* minimizeAction_;
  QAction* maximizeAction_;
  QAction* closeAction_;
  bool clientClosing_ = false;  // the client accepted-or-not a close; its hide then closes us
  bool keyboardMoving_ = false;
  QPoint keyboardMoveStart_;
};
