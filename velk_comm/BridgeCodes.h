#pragma once
// The bridge's own result codes, for failures on its side of the pipe, and their texts (GBK).

inline constexpr int COMM_ERROR_CONNECT = 12001;
inline constexpr int COMM_ERROR_SET_MODE = 12002;
inline constexpr int COMM_ERROR_WRITE = 12004;
inline constexpr int COMM_ERROR_READ = 12005;
inline constexpr int COMM_ERROR_NULL_POINTER = 12006;
inline constexpr int COMM_ERROR_TOO_LONG = 12007;
inline constexpr int COMM_ERROR_TOO_SHORT = 12008;

// Size of the caller's error text buffer, terminator included.
inline constexpr int COMM_ERROR_INFO_SIZE = 512;

// The text of a bridge code, or null for any other code.
inline const char* GetBridgeErrorText(int code) {
    switch (code) {
    case COMM_ERROR_CONNECT: return "与大厅建立通信失败,确认大厅已经登录";
    case COMM_ERROR_SET_MODE: return "设置传输模式时出错";
    case COMM_ERROR_WRITE: return "向大厅发送数据失败";
    case COMM_ERROR_READ: return "从大厅读取数据失败";
    case COMM_ERROR_NULL_POINTER: return "参数中含有无效指针";
    case COMM_ERROR_TOO_LONG: return "超过系统一次允许传送的最大数据量";
    case COMM_ERROR_TOO_SHORT: return "inLength的值必须大于等于pInArray的实际长度";
    default: return nullptr;
    }
}
