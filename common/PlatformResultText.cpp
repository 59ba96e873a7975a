/*
 * Turns a numeric result code into a message for the user, by way of one fixed table and two
 * lookups. Both search it through FindRow and differ in what they accept: one takes any row, the
 * other only rows flagged for it. A code without a usable row gets a default text, which carries
 * the number only in the second lookup. The first returns a pointer into static storage, the
 * second a string of its own.
 */
#include "common/PlatformResultText.h"

#include <cstdio>

namespace {

struct ResultTextRow {
    int code;
    const char* text;
    bool hall;  // the hall maps it too; SessionGateway maps every row
};

// Sorted by code.
constexpr ResultTextRow kResultTexts[] = {
    {11050, "栖岩服务器繁忙或正在维护，请稍候重试！", true},
    {11051, "您所申请的栖岩应用服务器繁忙或正在维护，请稍候重试！", true},
    {11052, "因栖岩中心服务器繁忙或其他原因，您的计算被中止！", true},
    {11053, "退出栖岩应用服务时出现网络异常，重新登录后系统将自动处理！", true},
    {11054, "退出栖岩系统时出现网络异常，短时间可能导致您无法登录，稍候系统将自动处理！", true},
    {12101, "系统内部错误，参数为空，请向栖岩客服提供本错误信息及编码！", true},
    {12102, "因栖岩中心服务器繁忙或其他原因，您的计算被中止！", true},
    {12103, "用户没有登录或在其他地方登录导致栖岩系统服务自动退出！", true},
    {12106, "帐号错误，请检查您的帐号密码是否正确，一个帐号不能同时在多处登录，否则会导致严重错误!", true},
    {12107, "帐号错误，请检查您的帐号密码是否正确，帐号输入时请注意大小写！", true},
    {12109, "系统内部错误，栖岩服务被重复申请，请向栖岩客服提供本错误信息及编码！", true},
    {12110, "栖岩服务繁忙或处于维护状态，请向栖岩客服提供本错误信息及编码！", true},
    {12112, "系统内部错误，数据溢出，请向栖岩客服提供本错误信息及编码！", true},
    {12113, "系统内部错误，数据溢出，请向栖岩客服提供本错误信息及编码！", true},
    {12117, "帐号已经在别处登录，您被迫下线，重新登录前您的成果可能存在错误！", true},
    {12119, "受系统和帐号限制，您不能在本时间段使用该项栖岩服务！", true},
    {12120, "受系统和帐号限制，您不能在本内网IP段使用该项栖岩服务！", true},
    {12121, "受系统和帐号限制，您不能在本外网IP段使用该项栖岩服务！", true},
    {12122, "同时登录多个帐号导致用户信息不一致，请退出所有登录后选择一个帐号进行登录！", true},
    {12201, "由于长时间网络断开，需要您重新登录！", false},
    {12202, "大厅内部错误，请联系客服人员！", false},
    {12203, "大厅内部错误，请联系客服人员！", false},
    {12204, "您的账户已在异地登录，如非本人操作，请及时在官网更改您的密码！", false},
    {12205, "大厅内部错误，请联系客服人员！", false},
    {12206, "由于网络原因导致大厅繁忙！", false},
    {12301, "当前所查询的CS用户列表中存在该账户，但IP不一致，为异地登录", false},
    {12302, "系统内部错误，使用服务被拒绝，请向栖岩客服提供本错误信息及编码！", false},
    {12304, "栖岩应用服务器繁忙，请稍后再试！", false},
    {12305, "未登录的状态下调用了获取登录状态接口", false},
    {12306, "在调用获取登录状态接口时，CS地址列表为空", false},
    {12798, "由于您长时间与服务器未进行有效通信，您已下线，请重新登录！", true},
    {12799, "您尚未登录，请重新登录！", true},
    {13001, "系统内部错误，数据为空，请向栖岩客服提供本错误信息及编码！", true},
    {13004, "栖岩应用服务器繁忙，请稍后再试！", true},
    {13005, "栖岩过程中出现异常，请稍后再试！", true},
    {13006, "该项栖岩服务不存在，请联系栖岩服务商！", true},
    {13007, "该项栖岩应用服务负荷已满，请稍候重试！", true},
    {13009, "该项栖岩应用服务负荷已满，请稍候重试！", true},
    {13010, "申请栖岩应用服务时超时，申请被自动放弃！", true},
    {13011, "成功退出栖岩应用服务，系统将在稍候自动清除临时信息！", true},
    {13012, "成功退出栖岩服务，系统将在稍候自动清除临时信息！", true},
    {13201, "栖岩应用出现异常，数据溢出，请向栖岩客服提供本错误信息及编码！", true},
};

constexpr const char* kSessionDefaultText = "大厅内部错误，请到澄峰平台下载大厅最新版本！";
constexpr const char* kHallDefaultFormat = "大厅内部错误，请到澄峰平台下载大厅最新版本！错误码：%d";

// Compares the rows in turn until one matches, so the lookup does not rely on the table's order;
// null tells the callers to use their default.
const ResultTextRow* FindRow(int code)
{
    for (const ResultTextRow& row : kResultTexts) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

}  // namespace

const char* GetSessionResultText(int code)
{
    const ResultTextRow* row = FindRow(code);
    return row ? row->text : kSessionDefaultText;
}

std::string GetHallResultText(int code)
{
    const ResultTextRow* row = FindRow(code);
    // A row that is not flagged counts as missing here: 12201 gives the default text ending in
    // 12201, while GetSessionResultText returns that row's own text.
    if (row && row->hall)
        return row->text;
    // The fixed text takes 52 bytes in GBK or 78 in UTF-8; with up to 11 for the int and one for
    // the NUL it fits.
    char text[128];
    std::snprintf(text, sizeof(text), kHallDefaultFormat, code);
    return text;
}
