#pragma once

// The one entry of the view benchmarks (bench_main.cpp): an offscreen Qt
// application with the bundled fonts, then every benchmark the program holds.

#include <functional>

namespace korvi::bench {

// Runs `teardown` after the last benchmark, while the application object still
// lives: for views a benchmark keeps across its runs, which must go before it.
void atTeardown(std::function<void()> teardown);

}  // namespace korvi::bench
