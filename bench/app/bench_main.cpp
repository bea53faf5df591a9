// The entry of the view benchmarks: an offscreen Qt application with the bundled fonts.
#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <utility>
#include <vector>

#include "toolkit/text.h"

namespace korvi::bench {
namespace {

std::vector<std::function<void()>>& teardowns() {
  static std::vector<std::function<void()>> list;
  return list;
}

}  // namespace

void atTeardown(std::function<void()> teardown) { teardowns().push_back(std::move(teardown)); }

}  // namespace korvi::bench

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (!korvi::loadBundledFonts(QStringLiteral(KORVI_BENCH_ASSETS_DIR))) {
    std::fprintf(stderr, "bundled fonts missing in %s\n", KORVI_BENCH_ASSETS_DIR);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Last registered, first gone.
  auto& teardowns = korvi::bench::teardowns();
  while (!teardowns.empty()) {
    const std::function<void()> teardown = std::move(teardowns.back());
    teardowns.pop_back();
    teardown();
  }
  return 0;
}
