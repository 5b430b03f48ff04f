#include "CardNumValidator.h"

#include <QLineEdit>
#include <algorithm>

TCardNumValidator::TCardNumValidator(QObject* parent) : QValidator(parent) {}

// The field never holds a line break, so a break can only stand in what was just put in, which
// ends at the caret: the break and the rest of that piece go, and the text after the caret stays.
QValidator::State TCardNumValidator::validate(QString& input, int& cursor) const {
  const auto* const lineBreak = std::find_if(input.cbegin(), input.cend(), [](QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
  });
  if (lineBreak != input.cend()) {
    const qsizetype breakAt = lineBreak - input.cbegin();
    input.remove(breakAt, qMax<qsizetype>(cursor, breakAt + 1) - breakAt);
    cursor = static_cast<int>(breakAt);
  }
  if (input.size() <= kCardNumMaxLength) return Acceptable;
  emit const_cast<TCardNumValidator*>(this)->refused();  // validate() is const in QValidator
  return Invalid;
}

// The edit copies what is put in one character at a time into its undo history, which for a
// paste of megabytes takes longer than the paste itself. With room for one character more than
// the rule allows, the edit takes at most that much of any paste, and the rule still sees a text
// that is too long, unless a line break came first: the outcome is the same as for the whole.
TCardNumValidator& ApplyCardNumRule(QLineEdit& field) {
  field.setMaxLength(kCardNumMaxLength + 1);
  auto* validator = new TCardNumValidator(&field);
  field.setValidator(validator);
  return *validator;
}
