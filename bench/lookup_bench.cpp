// The lookup over the built-in table, for the two ends of its work: an 18-character number
// (one listed line) and the one-digit probe "1" (2,209 listed lines); and the batch tool's
// search of a region name by its code; and the making of test numbers.
#include "lookup.h"

#include <benchmark/benchmark.h>

#include "number_generator.h"

namespace {

void LookUpText(benchmark::State& state, std::u16string_view typedText) {
  const lookup::TLineHolder& table = lookup::BuiltInTable();
  for (auto _ : state) {
    benchmark::DoNotOptimize(lookup::LookUp(typedText, table));
  }
}

void BM_LookUpNumber18(benchmark::State& state) { LookUpText(state, u"110101199003070011"); }
void BM_LookUpDigit1(benchmark::State& state) { LookUpText(state, u"1"); }

BENCHMARK(BM_LookUpNumber18)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookUpDigit1)->Unit(benchmark::kMicrosecond);

// The name of every code of the table, one after the other; the items counted are the codes.
void BM_RegionNameOfEveryCode(benchmark::State& state) {
  const lookup::TLineHolder& table = lookup::BuiltInTable();
  for (auto _ : state) {
    for (std::size_t i = 0; i < table.LineCount(); ++i) {
      benchmark::DoNotOptimize(lookup::RegionNameOf(table.LineAt(i).substr(0, 6), table));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(table.LineCount()));
}

BENCHMARK(BM_RegionNameOfEveryCode)->Unit(benchmark::kMicrosecond);

// A million test numbers of any code born from 1980 to 2026, as --generate makes them by default.
void BM_MillionTestNumbers(benchmark::State& state) {
  const lookup::TTestNumberRequest request{std::nullopt, ascidnum::DaysSince18991230(1980, 1, 1),
                                           ascidnum::DaysSince18991230(2026, 12, 31), std::nullopt,
                                           1};
  for (auto _ : state) {
    lookup::TTestNumbers numbers(request);
    for (int i = 0; i < 1000000; ++i) benchmark::DoNotOptimize(numbers.Next());
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}

BENCHMARK(BM_MillionTestNumbers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
