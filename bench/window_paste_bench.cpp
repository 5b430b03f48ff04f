// A very long paste into the window, as a user would make it (offscreen platform):
//
// BM_PasteAndQuery: the text goes onto the clipboard, Ctrl+V pastes it into EditCardNum, the
//   window is painted, "查询" is clicked and the window is painted again. Goal: under 1 s.
//   Counters: field_chars, what the field holds afterwards; memo_chars, what Memo_show holds.
// BM_RepaintWithText: one whole repaint of the window with the text and its results in place.
//   Goal: under 100 ms.
// BM_IdleWithText: the event loop runs for a second with the focus (and the blinking caret) in the
//   field (a plain event loop, as the program runs); the counter cpu_percent is the processor time
//   used over that second. Goal: under 1 %.
// BM_PasteIntoMemo: the text goes onto the clipboard and Ctrl+V pastes it into the empty result
//   box Memo_show, which is then painted. Goal: under 1 s. Arguments: the text's length and the
//   length of its lines (it is cut into lines of that length). Counter: memo_chars.
// BM_TypeInMemo: after that paste, Backspace and one key typed at the end of the box, then a
//   paint. Goal: under 100 ms.
// BM_IdleInMemo: after that paste, the event loop runs for a second with the focus in the box; the
//   counter cpu_percent as above. Goal: under 1 %.
//
// The texts start with "内蒙古自治区", the six characters that most table lines share but one
// (118 lines), so each listed line carries the whole text; the argument is the text's length:
// 10 MB, which the field refuses, and the longest text it takes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <string>
#include <vector>

#include "CardNumValidator.h"
#include "Memo.h"
#include "Unit1.h"
#include "lookup.h"

namespace {

// "内蒙古自治区" followed by digits, `length` code units in all.
QString LongText(qsizetype length) {
  QString text = QStringLiteral("内蒙古自治区");
  text += QString(qMax<qsizetype>(0, length - text.size()), QLatin1Char('7'));
  return text;
}

// The window, shown, with its controls at hand.
struct TShownForm {
  TShownForm() {
    form.show();
    form.window()->activateWindow();  // the caret blinks only in the active window
    QApplication::processEvents();
  }
  QLineEdit* Edit() { return form.findChild<QLineEdit*>(QStringLiteral("EditCardNum")); }
  QPlainTextEdit* Memo() { return form.findChild<QPlainTextEdit*>(QStringLiteral("Memo_show")); }
  QPushButton* Button1() { return form.findChild<QPushButton*>(QStringLiteral("Button1")); }
  // Handles what is pending and paints the whole window at once.
  void Paint() {
    QApplication::processEvents();
    form.window()->repaint();
  }
  // Pastes `text` into the empty, focused field with Ctrl+V and clicks "查询", painting after each.
  void PasteAndQuery(const QString& text) {
    Edit()->clear();
    Edit()->setFocus(Qt::MouseFocusReason);
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(Edit(), Qt::Key_V, Qt::ControlModifier);
    Paint();
    Button1()->click();
    Paint();
  }
  TForm1 form;
};

// `length` code units of digits in lines of `lineLength` (the last one may be shorter).
QString LongLines(qsizetype length, qsizetype lineLength) {
  QString text;
  text.reserve(length);
  while (text.size() < length) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += QString(qMin(lineLength, length - text.size()), QLatin1Char('7'));
  }
  return text;
}

// Pastes `text` with Ctrl+V into the empty, focused Memo_show and paints the window.
void PasteIntoMemo(TShownForm& shown, const QString& text) {
  shown.Memo()->clear();
  shown.Memo()->setFocus(Qt::MouseFocusReason);
  QGuiApplication::clipboard()->setText(text);
  QTest::keyClick(shown.Memo(), Qt::Key_V, Qt::ControlModifier);
  shown.Paint();
}

void SetCounters(benchmark::State& state, TShownForm& shown) {
  state.counters["field_chars"] = static_cast<double>(shown.Edit()->text().size());
  state.counters["memo_chars"] = static_cast<double>(shown.Memo()->document()->characterCount());
}

// True when Memo_show holds exactly the lookup's lines for what the field holds.
bool ShowsTheLookUp(TShownForm& shown) {
  const QString typed = shown.Edit()->text();
  const std::vector<std::u16string> lines = lookup::LookUp(
      {reinterpret_cast<const char16_t*>(typed.utf16()), static_cast<std::size_t>(typed.size())},
      lookup::BuiltInTable());
  QStringList expected;
  for (const std::u16string& line : lines) expected << QString::fromStdU16String(line);
  return shown.Memo()->toPlainText() == expected.join(QLatin1Char('\n'));
}

void BM_PasteAndQuery(benchmark::State& state) {
  const QString text = LongText(state.range(0));
  TShownForm shown;
  for (auto _ : state) shown.PasteAndQuery(text);
  if (!ShowsTheLookUp(shown)) state.SkipWithError("Memo_show does not hold the lookup's lines");
  SetCounters(state, shown);
}

void BM_RepaintWithText(benchmark::State& state) {
  TShownForm shown;
  shown.PasteAndQuery(LongText(state.range(0)));
  for (auto _ : state) shown.form.window()->repaint();
  SetCounters(state, shown);
}

// Lets the event loop idle for a second per iteration and counts the processor time it took, as
// the counter cpu_percent.
void MeasureIdle(benchmark::State& state) {
  double cpuSeconds = 0;
  double wallSeconds = 0;
  for (auto _ : state) {
    QElapsedTimer wall;
    wall.start();
    const std::clock_t cpuStart = std::clock();
    QEventLoop idle;
    QTimer::singleShot(1000, &idle, &QEventLoop::quit);
    idle.exec();
    cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    wallSeconds += static_cast<double>(wall.nsecsElapsed()) / 1e9;
  }
  state.counters["cpu_percent"] = 100 * cpuSeconds / wallSeconds;
}

void BM_IdleWithText(benchmark::State& state) {
  TShownForm shown;
  shown.PasteAndQuery(LongText(state.range(0)));
  shown.Edit()->setFocus(Qt::MouseFocusReason);
  QTest::qWait(300);  // what the paste left pending is not idle time
  MeasureIdle(state);
  SetCounters(state, shown);
}

void BM_PasteIntoMemo(benchmark::State& state) {
  const QString text = LongLines(state.range(0), state.range(1));
  TShownForm shown;
  for (auto _ : state) PasteIntoMemo(shown, text);
  SetCounters(state, shown);
}

void BM_TypeInMemo(benchmark::State& state) {
  TShownForm shown;
  PasteIntoMemo(shown, LongLines(state.range(0), state.range(1)));
  shown.Memo()->moveCursor(QTextCursor::End);
  for (auto _ : state) {
    QTest::keyClick(shown.Memo(), Qt::Key_Backspace);
    QTest::keyClick(shown.Memo(), Qt::Key_7);
    shown.Paint();
  }
  SetCounters(state, shown);
}

void BM_IdleInMemo(benchmark::State& state) {
  TShownForm shown;
  PasteIntoMemo(shown, LongLines(state.range(0), state.range(1)));
  QTest::qWait(300);  // what the paste left pending is not idle time
  MeasureIdle(state);
  SetCounters(state, shown);
}

BENCHMARK(BM_PasteAndQuery)
    ->Arg(10'000'000)
    ->Arg(kCardNumMaxLength)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RepaintWithText)
    ->Arg(10'000'000)
    ->Arg(kCardNumMaxLength)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_IdleWithText)
    ->Arg(10'000'000)
    ->Arg(kCardNumMaxLength)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// A line of 1,000,000 characters and one of 300,000, ten megabytes of short lines, which the box
// refuses; and the longest line and the longest text in long lines that it takes.
void MemoTexts(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({1'000'000, 1'000'000})->Args({300'000, 300'000})->Args({10'000'000, 100});
  benchmark->Args({kMemoLineMaxLength, kMemoLineMaxLength})
      ->Args({kMemoMaxLength, kMemoLineMaxLength});
}
BENCHMARK(BM_PasteIntoMemo)->Apply(MemoTexts)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TypeInMemo)->Apply(MemoTexts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IdleInMemo)->Apply(MemoTexts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
