#pragma once
// The bridge's trace texts. Like a debug-output call with no debugger listening they go nowhere,
// unless VELK_DEBUG_OUTPUT is set in the environment (read at the first text): then each goes to
// standard error as a line.

void DebugOutput(const char* text);
