/*
 * Passes the code straight to GetHallResultText and returns its text.
 */
#include "hall/program/ErrorText.h"

#include "common/PlatformResultText.h"

std::string GetErrorText(int code) { return GetHallResultText(code); }
