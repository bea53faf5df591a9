// Wrapping a long block text: one word of n characters and n characters of
// words, laid out in a 300 px block. Both grow linearly with n (the complexity
// line reports the fit).
#include <benchmark/benchmark.h>

#include <QString>

#include "toolkit/text.h"

namespace korvi {
namespace {

constexpr double kWrapWidth = 300;

QString text(qsizetype length, bool spaces) {
  QString text;
  text.reserve(length);
  const QString word = QStringLiteral("Anweisung");
  while (text.size() < length) {
    if (spaces && !text.isEmpty()) text += QLatin1Char(' ');
    text += word;
  }
  text.truncate(length);
  return text;
}

void wrap(benchmark::State& state, bool spaces) {
  const QString laid = text(state.range(0), spaces);
  for (auto _ : state) {
    const LaidOutText layout(laid, TextStyle::block(), kWrapWidth);
    benchmark::DoNotOptimize(layout.lineCount());
  }
  state.SetComplexityN(state.range(0));
}

void BM_WrapOneLongWord(benchmark::State& state) { wrap(state, false); }
void BM_WrapWords(benchmark::State& state) { wrap(state, true); }

BENCHMARK(BM_WrapOneLongWord)
    ->Arg(10'000)->Arg(100'000)->Arg(1'000'000)
    ->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrapWords)
    ->Arg(10'000)->Arg(100'000)->Arg(1'000'000)
    ->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvi
