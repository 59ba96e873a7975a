#include "platform/DataProtection.h"

bool ProtectData(std::string_view, std::string*) { return false; }
bool UnprotectData(std::string_view, std::string*) { return false; }
