#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <functional>

#include "../shell/shell_fixture.h"
#include "view_test_support.h"

namespace korvi::testing {

// A few frames, for after-frame work to settle.
inline void settle() { runFrames(5); }

}  // namespace korvi::testing
