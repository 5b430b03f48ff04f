// The lookup over the built-in table, for the two ends of its work: an 18-character number
// (one listed line) and the one-digit probe "1" (2,209 listed lines).
#include "lookup.h"

#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
