#pragma once

#include <functional>

// Flushes the logs and ends the process at once with the code, running no further code.
[[noreturn]] void EndProcessNow(int code);

// How the main window and its pages end the process: EndProcessNow unless a test replaces it.
std::function<void(int)>& EndProcessHook();
