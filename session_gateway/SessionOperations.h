#pragma once
// Login, logout, heartbeat and login-state query on the session service. Each builds its request
// from the session user state, calls its stub on the binding and turns the answer into one
// result code (texts in ErrorText.h). None throws or logs.

// Result codes made by the library itself.
inline constexpr int SGW_LOGIN_NO_ANSWER = 11050;
inline constexpr int SGW_LOGOUT_NO_ANSWER = 11054;
inline constexpr int SGW_HEARTBEAT_NO_STATE = 12205;
inline constexpr int SGW_HEARTBEAT_NO_ANSWER = 12206;
inline constexpr int SGW_STATE_EXCEPTION = 12301;
inline constexpr int SGW_STATE_FAILED = 12302;
inline constexpr int SGW_STATE_NO_ANSWER = 12304;
inline constexpr int SGW_STATE_NO_SESSION = 12305;
inline constexpr int SGW_STATE_NO_ENDPOINT = 12306;

// account and password in the hall's code page (GBK); they travel as UTF-8.
int SessionLogin(const char* account, const char* password);
int SessionLogout();
int SessionHeartbeat();
// Asks this endpoint (not the binding's, which stays as it is).
int SessionLoginState(const char* endpoint);
