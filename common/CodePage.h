#pragma once
// Conversions between UTF-16 (WCHAR), UTF-8 and the local code page 936 (GBK). Each takes a
// NUL-terminated text and returns a new NUL-terminated buffer that the caller frees with free();
// null for a null input, an input invalid in its encoding, a character the target cannot hold
// (never replaced by '?'), or a failed allocation.

#include "platform/Types.h"

char* WideToAnsi(const WCHAR* text);
char* Utf8ToAnsi(const char* text);
WCHAR* AnsiToWide(const char* text);
char* WideToUtf8(const WCHAR* text);
