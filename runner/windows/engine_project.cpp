#include "engine_project.h"

// The asset folder name is the one the engine's packaging uses.
EngineProject::EngineProject(const std::wstring& baseFolder)
    : assetsPath(baseFolder + L"\\assets"),
      icuDataPath(baseFolder + L"\\icudtl.dat"),
      modulePath(baseFolder + L"\\app.so") {}
