#include "skinframe.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include "skinlook.h"
#include "skinstyle.h"

namespace {

// Top-left corner that centres a frame of `size` on `around`.
// CentredTopLeft(QRect(0, 0, 100, 100), QSize(40, 20)) == QPoint(30, 40).
QPoint CentredTopLeft(const QRect& around, const QSize& size) {
  QRect placed(QPoint(), size);
  placed.moveCenter(around.center());
  return placed.topLeft();
}

// The rectangle a new frame for `client` centres on: the client's own place when it was moved
// there, else its parent window, else the available desktop. A window is moved by its outer
// corner, pos(); its geometry() has moved on by the system frame once the system made one.
QRect PlaceAround(const QWidget* client) {
  if (client->testAttribute(Qt::WA_Moved)) return {client->pos(), client->size()};
  if (const QWidget* parent = client->parentWidget()) return parent->window()->frameGeometry();
  return client->screen()->availableGeometry();
}

// The widgets of the tree under `root` that carry a font of their own, with those fonts.
QHash<QWidget*, QFont> OwnFonts(QWidget* root) {
  QHash<QWidget*, QFont> fonts;
  if (root->testAttribute(Qt::WA_SetFont)) fonts.insert(root, root->font());
  for (QWidget* w : root->findChildren<QWidget*>())
    if (w->testAttribute(Qt::WA_SetFont)) fonts.insert(w, w->font());
  return fonts;
}

// Gives each widget of the tree under `root` that inherits its font that font as its own: under a
// style sheet Qt hands no font down, and such a control would show the application's font.
void HoldInheritedFonts(QWidget* root) {
  const auto hold = [](QWidget* w) {
    if (!w->testAttribute(Qt::WA_SetFont)) w->setFont(w->font());
  };
  hold(root);
  for (QWidget* w : root->findChildren<QWidget*>()) hold(w);
}

// The icon a frame shows for `client`: the client's own, else the application's.
QIcon ShownIcon(const QWidget* client) {
  return client->testAttribute(Qt::WA_SetWindowIcon) ? client->windowIcon()
                                                     : QApplication::windowIcon();
}

// Vertical gradient over `rect` from `top` to `bottom`.
QLinearGradient VerticalGradient(const QRect& rect, QRgb top, QRgb bottom) {
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  gradient.setColorAt(0, QColor::fromRgba(top));
  gradient.setColorAt(1, QColor::fromRgba(bottom));
  return gradient;
}

}  // namespace

// ---- TSkinCaptionButton ----------------------------------------------------------------------

TSkinCaptionButton::TSkinCaptionButton(TGlyph glyph, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph) {
  setFocusPolicy(Qt::NoFocus);
  setObjectName(glyph == cbMinimize ? QStringLiteral("SkinMinimizeButton")
                                    : QStringLiteral("SkinCloseButton"));
  // A screen reader names the button as its hint does, whether or not hints are shown.
  setAccessibleName(glyph == cbMinimize ? QStringLiteral("Minimize") : QStringLiteral("Close"));
  const TSkinLook& look = SkinLook();
  setFixedSize(look.CaptionButtonWidth, look.CaptionButtonHeight);
}

void TSkinCaptionButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void TSkinCaptionButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void TSkinCaptionButton::paintEvent(QPaintEvent*) {
  const TSkinLook& look = SkinLook();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool active = window()->isActiveWindow();

  // Every button carries a faint glass face; hover and press tint it.
  QLinearGradient face(box.topLeft(), box.bottomLeft());
  face.setColorAt(0, QColor::fromRgba(look.CaptionButtonFaceTop.Of(active)));
  face.setColorAt(1, QColor::fromRgba(look.CaptionButtonFaceBottom.Of(active)));
  p.setPen(QColor::fromRgba(look.CaptionButtonOutline.Of(active)));
  p.setBrush(face);
  p.drawRoundedRect(box, 3, 3);
  if (isDown() || hovered_) {
    QColor tint = QColor::fromRgba(isDown() ? look.ButtonPressed : look.ButtonHover);
    if (glyph_ == cbClose) tint = QColor::fromRgb(look.CloseHover).darker(isDown() ? 125 : 100);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  }

  QColor glyph = QColor::fromRgb(look.CaptionText.Of(active));
  QPen pen(glyph, 1.8, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  const QPointF c = box.center();
  if (glyph_ == cbMinimize) {
    p.drawLine(QPointF(c.x() - 4.5, c.y() + 3.5), QPointF(c.x() + 4.5, c.y() + 3.5));
  } else {
    p.drawLine(QPointF(c.x() - 4, c.y() - 4), QPointF(c.x() + 4, c.y() + 4));
    p.drawLine(QPointF(c.x() + 4, c.y() - 4), QPointF(c.x() - 4, c.y() + 4));
  }
}

// ---- TSkinTitleBar ---------------------------------------------------------------------------

TSkinTitleBar::TSkinTitleBar(QWidget* parent)
    : QWidget(parent),
      minimize_(new TSkinCaptionButton(TSkinCaptionButton::cbMinimize, this)),
      close_(new TSkinCaptionButton(TSkinCaptionButton::cbClose, this)) {
  setObjectName(QStringLiteral("SkinTitleBar"));
  setFocusPolicy(Qt::NoFocus);
}

void TSkinTitleBar::resizeEvent(QResizeEvent*) {
  const TSkinLook& look = SkinLook();
  const int top = (height() - look.CaptionButtonHeight) / 2;
  const int closeLeft =
      width() - look.BorderWidth - look.CaptionButtonGap - look.CaptionButtonWidth;
  close_->move(closeLeft, top);
  minimize_->move(closeLeft - look.CaptionButtonGap - look.CaptionButtonWidth, top);
}

void TSkinTitleBar::paintEvent(QPaintEvent*) {
  const TSkinLook& look = SkinLook();
  QPainter p(this);
  const bool active = window()->isActiveWindow();
  const QRect r = rect();
  p.fillRect(r, VerticalGradient(r, look.TitleTop.Of(active), look.TitleBottom.Of(active)));
  p.setPen(QColor::fromRgba(look.TitleEdge.Of(active)));
  p.drawLine(1, 1, r.width() - 2, 1);
  p.setPen(QColor::fromRgb(look.BorderOuter));
  p.drawLine(0, 0, r.width() - 1, 0);
  p.drawLine(0, 0, 0, r.height() - 1);
  p.drawLine(r.width() - 1, 0, r.width() - 1, r.height() - 1);

  const int iconSize = look.TitleIconSize;
  int textLeft = look.BorderWidth + look.TitleSpacing;
  const QIcon icon = window()->windowIcon();
  if (!icon.isNull()) {
    icon.paint(&p, QRect(textLeft, (r.height() - iconSize) / 2, iconSize, iconSize));
    textLeft += iconSize + look.TitleSpacing;
  }
  QFont captionFont = font();
  captionFont.setBold(true);
  p.setFont(captionFont);
  const int textRight = (minimize_->isVisible() ? minimize_->x() : close_->x()) - look.TitleSpacing;
  const QRect textRect(textLeft, 0, qMax(0, textRight - textLeft), r.height());
  const QString caption =
      p.fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, textRect.width());
  p.setPen(QColor::fromRgba(look.CaptionShadow.Of(active)));
  p.drawText(textRect.translated(1, 1), Qt::AlignVCenter | Qt::AlignLeft, caption);
  p.setPen(QColor::fromRgb(look.CaptionText.Of(active)));
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, caption);
}

void TSkinTitleBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    emit SystemMenuRequested(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  QWindow* handle = window()->windowHandle();
  if (handle && handle->startSystemMove()) return;
  dragging_ = true;  // the desktop cannot move it for us: follow the pointer ourselves
  dragOffset_ = event->globalPosition().toPoint() - window()->pos();
}

void TSkinTitleBar::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) window()->move(event->globalPosition().toPoint() - dragOffset_);
}

void TSkinTitleBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

void TSkinTitleBar::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();  // the window has no maximized state: a double click does nothing
}

// ---- TSkinFrame ------------------------------------------------------------------------------

TSkinFrame::TSkinFrame(QWidget* client)
    : QWidget(client->parentWidget() ? client->parentWidget()->window() : nullptr,
              Qt::Window | Qt::FramelessWindowHint),
      client_(client),
      clientParent_(client->parentWidget()),
      clientFlags_(client->windowFlags()),
      titleBar_(new TSkinTitleBar(this)) {
  setObjectName(QStringLiteral("SkinFrame"));
  ownFonts_ = OwnFonts(client);
  HoldInheritedFonts(client);
  auto* style = new TSkinStyle;
  style->setParent(this);
  setStyle(style);
  setStyleSheet(SkinStyleSheet(*style));
  setWindowTitle(client->windowTitle());
  if (client->testAttribute(Qt::WA_SetWindowIcon)) setWindowIcon(client->windowIcon());
  titleBar_->MinimizeButton()->setVisible(CanMinimize());
  // Tells the desktop the window can be minimized (and so restored from the task bar).
  setWindowFlag(Qt::WindowMinimizeButtonHint, CanMinimize());

  BuildSystemMenu();
  connect(titleBar_->MinimizeButton(), &QAbstractButton::clicked, this, &QWidget::showMinimized);
  connect(titleBar_->CloseButton(), &QAbstractButton::clicked, this, &QWidget::close);
  connect(titleBar_, &TSkinTitleBar::SystemMenuRequested, this, &TSkinFrame::ShowSystemMenu);
  connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this), &QShortcut::activated, this,
          &QWidget::close);
  connect(
      new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this), &QShortcut::activated, this,
      [this] {
        ShowSystemMenu(titleBar_->mapToGlobal(QPoint(SkinLook().BorderWidth, titleBar_->height())));
      });

  const bool shown = client->isVisible();
  const QRect around = PlaceAround(client);
  QWidget* focus = client->focusWidget();
  client->setParent(this);
  client->move(ClientOffset());
  FitClient();
  move(CentredTopLeft(around, size()));
  if (focus) focus->setFocus();
  client->installEventFilter(this);
  connect(client, &QObject::destroyed, this, [this] {
    hide();
    deleteLater();
  });
  if (shown) show();
}

void TSkinFrame::BuildSystemMenu() {
  // The system menu speaks the desktop's language, as the desktop's own system menu does.
  restoreAction_ = systemMenu_.addAction(tr("Restore"), this, &QWidget::showNormal);
  moveAction_ = systemMenu_.addAction(tr("Move"), this, &TSkinFrame::BeginKeyboardMove);
  sizeAction_ = systemMenu_.addAction(tr("Size"));
  minimizeAction_ = systemMenu_.addAction(tr("Minimize"), this, &QWidget::showMinimized);
  maximizeAction_ = systemMenu_.addAction(tr("Maximize"));
  systemMenu_.addSeparator();
  closeAction_ = systemMenu_.addAction(tr("Close\tAlt+F4"), this, &QWidget::close);
  systemMenu_.setDefaultAction(closeAction_);
  systemMenu_.setObjectName(QStringLiteral("SkinSystemMenu"));
}

QPoint TSkinFrame::ClientOffset() { return {SkinLook().BorderWidth, SkinLook().TitleHeight}; }

void TSkinFrame::setCaptionButtonHints(bool on) {
  // The skin's own names for its buttons, the same in every language.
  titleBar_->MinimizeButton()->setToolTip(on ? QStringLiteral("Minimize") : QString());
  titleBar_->CloseButton()->setToolTip(on ? QStringLiteral("Close") : QString());
}

void TSkinFrame::setSystemMenuSkinned(bool on) {
  systemMenu_.setProperty(SkinnedProperty, on ? QVariant(true) : QVariant());
  systemMenu_.setStyleSheet(on ? styleSheet() : QString());
}

bool TSkinFrame::CanMinimize() const {
  if (clientFlags_.testFlag(Qt::WindowMinimizeButtonHint)) return true;
  return (clientFlags_ & Qt::WindowType_Mask) == Qt::Window &&
         !clientFlags_.testFlag(Qt::CustomizeWindowHint);
}

void TSkinFrame::FitClient() {
  const TSkinLook& look = SkinLook();
  setFixedSize(client_->width() + 2 * look.BorderWidth,
               look.TitleHeight + client_->height() + look.BorderWidth);
  titleBar_->setGeometry(0, 0, width(), look.TitleHeight);
}

void TSkinFrame::UpdateSystemMenu() {
  restoreAction_->setEnabled(isMinimized() || isMaximized());
  moveAction_->setEnabled(!isMinimized() && !isMaximized());
  sizeAction_->setEnabled(false);
  minimizeAction_->setEnabled(CanMinimize() && !isMinimized());
  maximizeAction_->setEnabled(false);
}

void TSkinFrame::ShowSystemMenu(const QPoint& globalPos) {
  UpdateSystemMenu();
  systemMenu_.popup(globalPos);
}

void TSkinFrame::BeginKeyboardMove() {
  keyboardMoving_ = true;
  keyboardMoveStart_ = pos();
  grabKeyboard();
}

void TSkinFrame::EndKeyboardMove(bool keep) {
  keyboardMoving_ = false;
  releaseKeyboard();
  if (!keep) move(keyboardMoveStart_);
}

void TSkinFrame::keyPressEvent(QKeyEvent* event) {
  if (!keyboardMoving_) {
    QWidget::keyPressEvent(event);
    return;
  }
  constexpr int step = 8;
  switch (event->key()) {
    case Qt::Key_Left: move(pos() + QPoint(-step, 0)); break;
    case Qt::Key_Right: move(pos() + QPoint(step, 0)); break;
    case Qt::Key_Up: move(pos() + QPoint(0, -step)); break;
    case Qt::Key_Down: move(pos() + QPoint(0, step)); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: EndKeyboardMove(true); break;
    case Qt::Key_Escape: EndKeyboardMove(false); break;
    default: break;
  }
}

void TSkinFrame::RestoreFonts(QWidget* client) const {
  // Leaving the style sheet leaves the inherited fonts of the controls at the desktop's font:
  // every widget takes its own font again, or inherits anew.
  const auto restore = [this](QWidget* w) { w->setFont(ownFonts_.value(w, QFont())); };
  restore(client);
  for (QWidget* w : client->findChildren<QWidget*>()) restore(w);
}

void TSkinFrame::Release() {
  QWidget* client = client_;
  client_ = nullptr;
  if (client) {
    client->removeEventFilter(this);
    disconnect(client, nullptr, this, nullptr);
    const bool shown = isVisible() && !client->isHidden();
    const QPoint place = client->mapToGlobal(QPoint());
    QWidget* focus = client->focusWidget();
    // The frame keeps pointing at its focused control until that control clears its focus here:
    // made a window, the client no longer has the frame among its parents, and a control deleted
    // later would leave the frame pointing at nothing.
    if (focus) focus->clearFocus();
    client->setParent(clientParent_, clientFlags_);
    RestoreFonts(client);
    client->move(place);
    if (focus) focus->setFocus();
    if (shown) client->show();
    // Scroll areas laid out their bars under the skin's style sheet; out of the frame they lay
    // them out anew under the desktop's style.
    for (QAbstractScrollArea* area : client->findChildren<QAbstractScrollArea*>()) {
      QEvent relayout(QEvent::StyleChange);
      QCoreApplication::sendEvent(area, &relayout);
    }
  }
  hide();
  deleteLater();
}

bool TSkinFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched != client_) return false;
  switch (event->type()) {
    case QEvent::ShowToParent:
      clientClosing_ = false;
      if (!isVisible()) {
        setWindowModality(client_->windowModality());
        show();
      }
      break;
    case QEvent::Close: clientClosing_ = true; break;
    case QEvent::Hide:
      // Only the client's own hide or close counts, not the one that our hiding passes down.
      if (client_->isHidden() && isVisible()) {
        if (clientClosing_)
          close();
        else
          hide();
      }
      clientClosing_ = false;
      break;
    case QEvent::Resize: FitClient(); break;
    case QEvent::WindowTitleChange:
      setWindowTitle(client_->windowTitle());
      titleBar_->update();
      break;
    case QEvent::WindowIconChange:
      // The frame's own change comes back through the client, its child: pass on only a change.
      if (const QIcon icon = ShownIcon(client_); icon.cacheKey() != windowIcon().cacheKey())
        setWindowIcon(icon);
      titleBar_->update();
      break;
    case QEvent::ParentChange:
      // Made a window again, or moved elsewhere: the frame has nothing left to hold.
      if (client_->isWindow() || client_->parentWidget() != this) {
        client_->removeEventFilter(this);
        client_ = nullptr;
        hide();
        deleteLater();
      }
      break;
    default: break;
  }
  return false;
}

void TSkinFrame::closeEvent(QCloseEvent* event) {
  // The client decides: a client that refuses to close keeps the frame open.
  if (client_ && client_->isVisible() && !client_->close()) {
    event->ignore();
    return;
  }
  event->accept();
}

void TSkinFrame::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    if (keyboardMoving_ && !isActiveWindow()) EndKeyboardMove(true);
    update();
    titleBar_->update();
  }
  QWidget::changeEvent(event);
}

void TSkinFrame::paintEvent(QPaintEvent*) {
  const TSkinLook& look = SkinLook();
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, QColor::fromRgb(look.TitleBottom.Of(isActiveWindow())));
  p.setPen(QColor::fromRgb(look.BorderOuter));
  p.drawRect(r.adjusted(0, 0, -1, -1));
  // A dark line around the client area sets it into the border. The client, now a child, paints
  // no window background of its own: the frame lays it in the client's colour.
  const QRect client(ClientOffset(), client_ ? client_->size() : QSize());
  p.drawRect(client.adjusted(-1, -1, 0, 0));
  if (client_) p.fillRect(client, client_->palette().window());
}
