#pragma once
// Whole-file reads and atomic replacement, with Windows error numbers.

#include "platform/Types.h"

#include <string>
#include <string_view>

// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_READ_FAULT on failure.
bool ReadWholeFile(const std::string& path, std::string* bytes, DWORD* error);
// Writes a temporary file beside the target, flushes it to disk and renames it over the target,
// so readers see the old or the new file, never a part. An existing target keeps its mode (and a
// symbolic link its target); a new one gets newMode. A target we may not write is refused
// (ERROR_ACCESS_DENIED), as is one that is not a regular file.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned newMode, DWORD* error);
// errno to the nearest Windows error number.
DWORD ErrnoToError(int err);
