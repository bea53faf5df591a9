// Writes a picture of the running tour over the main screen, for looking at it
// by eye: tour_sample <step 1..10> <output.png> [width height] [dark].

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/korvi_app.h"
#include "providers/tutorial_provider.h"
#include "state/provider.h"
#include "theme/app_theme_dark.h"
#include "theme/theme_scope.h"
#include "toolkit/text.h"

// Runs the main screen offscreen at a chosen size and theme, starts the tutorial, advances it to
// the requested step and saves a grab of the window as an image. Arguments are read by position:
// step, output path, then width and height, then the word dark.
int main(int argc, char** argv) {
  using namespace korvi;
  // Must be set before the QApplication below is built, or the offscreen platform is not used.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // A failed font load also prints the usage line and exits with 1.
  if (argc < 3 || !loadBundledFonts(QStringLiteral(KORVI_TEST_ASSETS_DIR))) {
    std::fprintf(stderr, "usage: tour_sample <step 1..10> <output.png> [width height] [dark]\n");
    return 1;
  }
  const int step = std::atoi(argv[1]);
  // Width and height are read only when both are given; otherwise 1280 by 800.
  const int width = argc > 4 ? std::atoi(argv[3]) : 1280;
  const int height = argc > 4 ? std::atoi(argv[4]) : 800;
  const bool dark = argc > 5 && std::strcmp(argv[5], "dark") == 0;

  Platform platform;
  platform.measureWord = blockWordMeasurer();
  ProviderScope scope(std::move(platform));
  ThemeScope root;
  root.setTheme(dark ? AppThemeDark::build() : ThemeData::light(), false);
  auto* layout = new QVBoxLayout(&root);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* screen = new MainScreenState(scope);
  layout->addWidget(screen);
  root.resize(width, height);
  root.show();
  if (!QTest::qWaitForWindowExposed(&root)) return 1;

  TutorialNotifier& tour = scope.read(tutorialProvider);
  tour.start();
  // Step n takes n - 1 advances after start; a step of 1 or less takes none.
  for (int i = 1; i < step; ++i) tour.advance();
  for (int i = 0; i < 10; ++i) QTest::qWait(30);  // the hole settles after a frame
  return root.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
