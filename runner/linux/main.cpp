// The Linux runner's entry: the engine project from "data" next to the
// executable, the arguments after the program name, one top-level window, and
// the event loop until that window is closed.
#include <QApplication>

#include "engine_host_window.h"
#include "engine_project.h"

int main(int argc, char** argv) {
  // The module gets every argument; Qt gets the program name alone, so that its
  // own options (-reverse, -qwindowtitle, -qwindowgeometry, ...) change nothing.
  std::vector<std::string> arguments = collectEntrypointArguments(argc, argv);
  char programName[] = "korvi_designer";
  char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : programName, nullptr};
  int qtArgc = 1;
  QApplication application(qtArgc, qtArgv);

  EngineProject project = EngineProject::fromBaseFolder("data");
  project.entrypointArguments = std::move(arguments);

  EngineHostWindow window(project);
  if (!window.open(QStringLiteral("korvi_designer"), QPoint(10, 10), QSize(1280, 720))) return 1;
  return application.exec();
}
