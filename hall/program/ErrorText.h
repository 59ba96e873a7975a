#pragma once
// The message of a platform result code as the hall shows and logs it.

#include <string>

// The row's text, else "大厅内部错误，请到澄峰平台下载大厅最新版本！错误码：<code>".
std::string GetErrorText(int code);
