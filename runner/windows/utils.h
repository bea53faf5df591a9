#ifndef RUNNER_WINDOWS_UTILS_H_
#define RUNNER_WINDOWS_UTILS_H_

#include <string>
#include <vector>

// Opens a console for the process and points stdout and stderr at it.
void AttachDebugConsole();

// The command-line arguments after the program name, each as UTF-8.
std::vector<std::string> CollectEntrypointArguments();

// Converts a null-terminated UTF-16 string (or none) to UTF-8. Text that is not
// valid UTF-16 gives an empty string rather than replacement characters.
std::string WideToUtf8(const wchar_t* text);

#endif  // RUNNER_WINDOWS_UTILS_H_
