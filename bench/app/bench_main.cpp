// The entry of the view benchmarks: an offscreen Qt application with the bundled fonts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>

#include "toolkit/text.h"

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
  return 0;
}
