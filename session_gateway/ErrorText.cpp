/*
 * Looks up result texts in the table shared through common.
 */
#include "session_gateway/ErrorText.h"

#include "common/PlatformResultText.h"

const char* GetErrorText(int code) { return GetSessionResultText(code); }
