// The lookup through the window, as the user meets it: Button1Click for the typed text until
// Memo_show holds its lines and has been laid out and painted (offscreen platform).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Unit1.h"

namespace {

void WindowLookUp(benchmark::State& state, const QString& typedText, int expectedLines) {
  TForm1 form;
  form.show();
  auto* button1 = form.findChild<QPushButton*>(QStringLiteral("Button1"));
  auto* memoShow = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo_show"));
  form.findChild<QLineEdit*>(QStringLiteral("EditCardNum"))->setText(typedText);
  QApplication::processEvents();
  for (auto _ : state) {
    button1->click();
    QApplication::processEvents();
  }
  if (memoShow->document()->blockCount() != expectedLines)
    state.SkipWithError("wrong number of result lines");
}

void BM_WindowLookUpDigit1(benchmark::State& state) {
  WindowLookUp(state, QStringLiteral("1"), 2210);
}
void BM_WindowLookUpNumber18(benchmark::State& state) {
  WindowLookUp(state, QStringLiteral("11010119900307803X"), 2);
}

BENCHMARK(BM_WindowLookUpDigit1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowLookUpNumber18)->Unit(benchmark::kMillisecond);

}  // namespace
