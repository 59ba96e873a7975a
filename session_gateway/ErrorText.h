#pragma once
// Texts of the platform's result codes, as SessionGateway writes them into compute responses.

// The code's text (GBK), or the default text for a code the table does not know; constant text.
const char* GetErrorText(int code);
