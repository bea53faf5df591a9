// Test entry: one QApplication for all editing tests, bundled fonts loaded.
#include "toolkit/text.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (!korvi::loadBundledFonts(QStringLiteral(KORVI_TEST_ASSETS_DIR))) {
    fprintf(stderr, "bundled fonts missing in %s\n", KORVI_TEST_ASSETS_DIR);
    return 1;
  }
  return RUN_ALL_TESTS();
}
