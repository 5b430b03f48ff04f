// IsValidIDNum over each kind of text a batch meets, and over a realistic mix of them.
// The reported time is per text.
#include "ascidnum.h"

#include <benchmark/benchmark.h>

#include "number_mix.h"

namespace {

using numbermix::TNumberKind;

constexpr std::size_t kTextCount = 4096;  // a power of two, for the index mask

void CheckTexts(benchmark::State& state, const std::vector<std::u16string>& texts) {
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ascidnum::IsValidIDNum(texts[next++ & (kTextCount - 1)]));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_IsValidIDNum(benchmark::State& state, TNumberKind kind) {
  CheckTexts(state, numbermix::NumbersOf(kind, kTextCount));
}

void BM_IsValidIDNum_RealisticMix(benchmark::State& state) {
  CheckTexts(state, numbermix::RealisticMix(kTextCount));
}

BENCHMARK_CAPTURE(BM_IsValidIDNum, valid18, TNumberKind::valid18);
BENCHMARK_CAPTURE(BM_IsValidIDNum, wrongCheck18, TNumberKind::wrongCheck18);
BENCHMARK_CAPTURE(BM_IsValidIDNum, valid15, TNumberKind::valid15);
BENCHMARK_CAPTURE(BM_IsValidIDNum, garbage, TNumberKind::garbage);
BENCHMARK(BM_IsValidIDNum_RealisticMix);

}  // namespace

BENCHMARK_MAIN();
