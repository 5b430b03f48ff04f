// What the number field EditCardNum accepts: one line of at most kCardNumMaxLength code units.
#pragma once

#include <QValidator>

class QLineEdit;

// The most code units the number field takes. The field lays out and paints its whole text on
// every change and every blink of the caret, and each listed line of the result box carries the
// whole text (up to 134 of them), so an unbounded text would freeze the window.
inline constexpr int kCardNumMaxLength = 10000;

// The field's input rule. A text put in with a line break (LF or CR) keeps only what comes before
// the first one, as a single-line edit takes a pasted text: pasting "ab\ncd" between "X" and "Y"
// gives "XabY". A text longer than kCardNumMaxLength is refused whole (Invalid), and the field
// then keeps the text it had; nothing is ever cut to the limit. Each refusal sends refused().
class TCardNumValidator : public QValidator {
  Q_OBJECT

 public:
  explicit TCardNumValidator(QObject* parent = nullptr);
  // `cursor` is where the caret stands after the change, that is right after what was put in.
  State validate(QString& input, int& cursor) const override;

 signals:
  void refused();
};

// Gives `field` the rule above; the validator returned is the field's child, and its refused()
// is the signal to heed (the field's own inputRejected() also comes for a paste that the rule
// takes in part).
TCardNumValidator& ApplyCardNumRule(QLineEdit& field);
