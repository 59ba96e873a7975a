#pragma once
// Why a settings file was not used, in the words of the hall's log lines and messages.

#include "platform/SettingsTrust.h"

const char* SettingsTrustReason(SettingsTrust trust);
