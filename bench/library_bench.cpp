// libveskaro's calls over a million lines of the realistic mix, in-process: the column call with
// every field, with three fields, and on 1, 2 and 4 threads at once (each thread checks the
// whole column into arrays of its own); the one-number call in a loop. Reports numbers per
// second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "VeskaroColumns.h"
#include "number_mix.h"
#include "utf8.h"
#include "veskaro.h"

namespace {

constexpr std::size_t kLineCount = 1'000'000;

// The mix as one UTF-8 buffer with Arrow's offsets.
struct TColumn {
  std::string data;
  std::vector<std::int64_t> offsets{0};
};
const TColumn& Mix() {
  static const TColumn column = [] {
    TColumn mix;
    for (const std::u16string& text : numbermix::RealisticMix(kLineCount)) {
      mix.data += unicode::EncodeUtf8(text);
      mix.offsets.push_back(static_cast<std::int64_t>(mix.data.size()));
    }
    return mix;
  }();
  return column;
}

// valid, region and birth_day of columns: what a frame of three columns asks.
veskaro_columns ThreeOf(const veskaro_columns& all) {
  veskaro_columns three{};
  three.size = sizeof three;
  three.valid = all.valid;
  three.region = all.region;
  three.birth_day = all.birth_day;
  return three;
}

void CheckColumn(benchmark::State& state, bool allFields) {
  const TColumn& mix = Mix();
  testsupport::TColumns arrays(kLineCount);
  const veskaro_columns all = arrays.Pointers();
  const veskaro_columns columns = allFields ? all : ThreeOf(all);
  for (auto _ : state) {
    const veskaro_status status =
        veskaro_check_buffer(mix.data.data(), mix.offsets.data(), kLineCount, &columns);
    if (status != VESKARO_OK) state.SkipWithError(veskaro_status_message(status));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLineCount));
}

void BM_ColumnAllFields(benchmark::State& state) { CheckColumn(state, true); }
void BM_ColumnThreeFields(benchmark::State& state) { CheckColumn(state, false); }

void BM_OneNumberAtATime(benchmark::State& state) {
  const TColumn& mix = Mix();
  veskaro_record record{};
  record.size = sizeof record;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kLineCount; ++i) {
      const auto start = static_cast<std::size_t>(mix.offsets[i]);
      veskaro_check(mix.data.data() + start, static_cast<std::size_t>(mix.offsets[i + 1]) - start,
                    &record);
      benchmark::DoNotOptimize(record);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLineCount));
}

}  // namespace

BENCHMARK(BM_ColumnAllFields)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_ColumnAllFields)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()->Threads(2);
BENCHMARK(BM_ColumnAllFields)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime()->Threads(4);
BENCHMARK(BM_ColumnThreeFields)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_OneNumberAtATime)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

BENCHMARK_MAIN();
