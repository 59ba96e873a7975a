#pragma once
// Data protection for the current user: AES-256-GCM under a random per-user key kept in a 0600
// file of the user's config folder. Output is lower-case hex of version||nonce||ciphertext||tag.

#include <string>
#include <string_view>

bool ProtectData(std::string_view plain, std::string* hexOut);
// False for anything Protect did not make for this user (bad hex, short, wrong key, tampered).
bool UnprotectData(std::string_view hex, std::string* plainOut);
