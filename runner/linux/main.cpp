// The Linux runner's entry: the engine project from "data" next to the
// executable, the arguments after the program name, one top-level window, and
// the event loop until that window is closed.
#include <QApplication>

#include "engine_host_window.h"
#include "engine_project.h"

int main(int argc, char** argv) {
  // Taken before Qt removes its own options from argv: the module gets them all.
  std::vector<std::string> arguments = collectEntrypointArguments(argc, argv);
  QApplication application(argc, argv);

  EngineProject project = EngineProject::fromBaseFolder("data");
  project.entrypointArguments = std::move(arguments);

  EngineHostWindow window(project);
  if (!window.open(QStringLiteral("korvi_designer"), QPoint(10, 10), QSize(1280, 720))) return 1;
  return application.exec();
}
