#pragma once

#include <functional>

// Ends the process at once with the code; the default flushes the logs and exits without running any
// further code. The main window and its pages end through it; tests replace it.
std::function<void(int)>& EndProcessHook();
