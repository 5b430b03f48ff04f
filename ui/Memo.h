// The result box Memo_show: a multi-line edit that wraps its lines at its width. It lays out a
// whole line at every change to it, so an input that would make a line, or the whole text, longer
// than it can lay out at once is refused whole: the box keeps its text and says refused().
#pragma once

#include <QPlainTextEdit>
#include <QStringView>

#include "CardNumValidator.h"

class QDropEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMimeData;
class QTextCursor;

// The longest line that typing, pasting or dropping may make: twice the longest line the lookup
// writes (the number field's whole text and a place name).
inline constexpr qsizetype kMemoLineMaxLength = qsizetype{2} * kCardNumMaxLength;

// The most code units that typing, pasting or dropping may make the box hold: more than the
// lookup's longest result (118 lines that each carry the number field's whole text).
inline constexpr qsizetype kMemoMaxLength = 2'000'000;

// The longest line made by putting INSERTED between the first HEAD and the last TAIL code units of
// a line; LF, CR and U+2029 in INSERTED end lines, as they do in the box.
// LongestLineAfterInsert(3, u"ab\ncdef", 2) == 6; LongestLineAfterInsert(3, u"ab", 2) == 7.
qsizetype LongestLineAfterInsert(qsizetype head, QStringView inserted, qsizetype tail);

class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* parent = nullptr);

  // True when putting TEXT in place of PLACE's selection keeps the box within its limits.
  bool Accepts(const QTextCursor& place, QStringView text) const;

 signals:
  // An input was refused whole; the box kept its text.
  void refused();

 protected:
  // A paste, and the insertion of a drop: refused when it does not fit.
  void insertFromMimeData(const QMimeData* source) override;
  // A drop that does not fit is refused before anything changes, so that its source keeps the
  // dragged text too.
  void dropEvent(QDropEvent* event) override;
  // Typing: a character that does not fit is refused.
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
};
