#pragma once
// Texts of the platform's result codes (GBK), one table for both deliverables that show them.

#include <string>

// SessionGateway's lookup: the row's text, else its default text. Never null; static storage.
const char* GetSessionResultText(int code);
// The hall's lookup (a subset of the codes): the row's text, else the default text with the
// code in place of its "%d".
std::string GetHallResultText(int code);
