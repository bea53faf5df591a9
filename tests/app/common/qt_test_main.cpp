// Test entry of the editor's view tests: one QApplication without a display, the
// bundled fonts loaded so that text measures as in the editor.
#include "toolkit/text.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (!korvi::loadBundledFonts(QStringLiteral(KORVI_TEST_ASSETS_DIR))) {
    std::fprintf(stderr, "bundled fonts missing in %s\n", KORVI_TEST_ASSETS_DIR);
    return 1;
  }
  return RUN_ALL_TESTS();
}
