#include "Memo.h"

#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>

namespace {

// True for the characters that end a line of the box when they are put in.
bool IsLineEnd(QChar c) {
  return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
}

// The text that a key press puts in: a printable text, empty for the keys that put in none.
QString TypedText(const QKeyEvent& event) {
  const QString text = event.text();
  return !text.isEmpty() && text.front().isPrint() ? text : QString();
}

}  // namespace

qsizetype LongestLineAfterInsert(qsizetype head, QStringView inserted, qsizetype tail) {
  qsizetype longest = 0;
  qsizetype line = head;
  for (const QChar c : inserted) {
    if (IsLineEnd(c)) {
      longest = std::max(longest, line);
      line = 0;
    } else {
      ++line;
    }
  }
  return std::max(longest, line + tail);
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

bool TMemo::Accepts(const QTextCursor& place, QStringView text) const {
  const QTextBlock first = document()->findBlock(place.selectionStart());
  const QTextBlock last = document()->findBlock(place.selectionEnd());
  const qsizetype head = place.selectionStart() - first.position();
  const qsizetype tail = last.position() + last.length() - 1 - place.selectionEnd();
  const qsizetype length = document()->characterCount() - 1 -
                           (place.selectionEnd() - place.selectionStart()) + text.size();
  return length <= kMemoMaxLength && LongestLineAfterInsert(head, text, tail) <= kMemoLineMaxLength;
}

void TMemo::insertFromMimeData(const QMimeData* source) {
  if (source && source->hasText() && !Accepts(textCursor(), source->text())) {
    emit refused();
    return;
  }
  QPlainTextEdit::insertFromMimeData(source);
}

// Judged as if the text went in beside the selection: a move within the box takes the selection
// out first, which only shortens what this judges.
void TMemo::dropEvent(QDropEvent* event) {
  const QMimeData* source = event->mimeData();
  if (!isReadOnly() && source && source->hasText() &&
      !Accepts(cursorForPosition(event->position().toPoint()), source->text())) {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
    emit refused();
    return;
  }
  QPlainTextEdit::dropEvent(event);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
  const QString typed = TypedText(*event);
  if (!isReadOnly() && !typed.isEmpty() && !Accepts(textCursor(), typed)) {
    event->accept();
    emit refused();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
  if (!isReadOnly() && !Accepts(textCursor(), event->commitString())) {
    event->accept();
    emit refused();
    return;
  }
  QPlainTextEdit::inputMethodEvent(event);
}
