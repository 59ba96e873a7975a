/*
 * Checks the texts for platform result codes in two columns: one for the session, one for the
 * hall. kRows lists each code with its text and whether the hall shares it. Otherwise the hall
 * gives its default text followed by the code, while the session's default carries no number.
 * Expected texts pass through Gbk before comparison, so the tests compare GBK bytes.
 */
#include "common/PlatformResultText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iconv.h>
#include <set>
#include <string>

namespace {

// The expected texts are written as UTF-8 and turned into GBK here, independently of how the
// sources are compiled.
std::string Gbk(const char8_t* utf8)
{
    std::string in(reinterpret_cast<const char*>(utf8));
    iconv_t cd = iconv_open("GBK", "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // Ample room: a character takes at most 2 bytes in GBK and at least 1 in UTF-8, so twice the
    // input size is enough.
    std::string out(in.size() * 2 + 8, '\0');
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    EXPECT_NE(iconv(cd, &src, &srcLeft, &dst, &dstLeft), static_cast<size_t>(-1)) << in;
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

struct Row {
    int code;
    const char8_t* text;
    // False means the code has its own text in the session column only, and the hall answers with
    // its default and the number.
    bool hall;
};

// Equal texts do not mean equal rows: 12304 and 13004 share their words, but only 13004 has them
// in the hall column. A code that gets a text must be added here, or the test of the defaults
// fails for it if it lies within the range walked there.
const Row kRows[] = {
    {11050, u8"栖岩服务器繁忙或正在维护，请稍候重试！", true},
    {11051, u8"您所申请的栖岩应用服务器繁忙或正在维护，请稍候重试！", true},
    {11052, u8"因栖岩中心服务器繁忙或其他原因，您的计算被中止！", true},
    {11053, u8"退出栖岩应用服务时出现网络异常，重新登录后系统将自动处理！", true},
    {11054, u8"退出栖岩系统时出现网络异常，短时间可能导致您无法登录，稍候系统将自动处理！", true},
    {12101, u8"系统内部错误，参数为空，请向栖岩客服提供本错误信息及编码！", true},
    {12102, u8"因栖岩中心服务器繁忙或其他原因，您的计算被中止！", true},
    {12103, u8"用户没有登录或在其他地方登录导致栖岩系统服务自动退出！", true},
    {12106, u8"帐号错误，请检查您的帐号密码是否正确，一个帐号不能同时在多处登录，否则会导致严重错误!", true},
    {12107, u8"帐号错误，请检查您的帐号密码是否正确，帐号输入时请注意大小写！", true},
    {12109, u8"系统内部错误，栖岩服务被重复申请，请向栖岩客服提供本错误信息及编码！", true},
    {12110, u8"栖岩服务繁忙或处于维护状态，请向栖岩客服提供本错误信息及编码！", true},
    {12112, u8"系统内部错误，数据溢出，请向栖岩客服提供本错误信息及编码！", true},
    {12113, u8"系统内部错误，数据溢出，请向栖岩客服提供本错误信息及编码！", true},
    {12117, u8"帐号已经在别处登录，您被迫下线，重新登录前您的成果可能存在错误！", true},
    {12119, u8"受系统和帐号限制，您不能在本时间段使用该项栖岩服务！", true},
    {12120, u8"受系统和帐号限制，您不能在本内网IP段使用该项栖岩服务！", true},
    {12121, u8"受系统和帐号限制，您不能在本外网IP段使用该项栖岩服务！", true},
    {12122, u8"同时登录多个帐号导致用户信息不一致，请退出所有登录后选择一个帐号进行登录！", true},
    {12201, u8"由于长时间网络断开，需要您重新登录！", false},
    {12202, u8"大厅内部错误，请联系客服人员！", false},
    {12203, u8"大厅内部错误，请联系客服人员！", false},
    {12204, u8"您的账户已在异地登录，如非本人操作，请及时在官网更改您的密码！", false},
    {12205, u8"大厅内部错误，请联系客服人员！", false},
    {12206, u8"由于网络原因导致大厅繁忙！", false},
    {12301, u8"当前所查询的CS用户列表中存在该账户，但IP不一致，为异地登录", false},
    {12302, u8"系统内部错误，使用服务被拒绝，请向栖岩客服提供本错误信息及编码！", false},
    {12304, u8"栖岩应用服务器繁忙，请稍后再试！", false},
    {12305, u8"未登录的状态下调用了获取登录状态接口", false},
    {12306, u8"在调用获取登录状态接口时，CS地址列表为空", false},
    {12798, u8"由于您长时间与服务器未进行有效通信，您已下线，请重新登录！", true},
    {12799, u8"您尚未登录，请重新登录！", true},
    {13001, u8"系统内部错误，数据为空，请向栖岩客服提供本错误信息及编码！", true},
    {13004, u8"栖岩应用服务器繁忙，请稍后再试！", true},
    {13005, u8"栖岩过程中出现异常，请稍后再试！", true},
    {13006, u8"该项栖岩服务不存在，请联系栖岩服务商！", true},
    {13007, u8"该项栖岩应用服务负荷已满，请稍候重试！", true},
    {13009, u8"该项栖岩应用服务负荷已满，请稍候重试！", true},
    {13010, u8"申请栖岩应用服务时超时，申请被自动放弃！", true},
    {13011, u8"成功退出栖岩应用服务，系统将在稍候自动清除临时信息！", true},
    {13012, u8"成功退出栖岩服务，系统将在稍候自动清除临时信息！", true},
    {13201, u8"栖岩应用出现异常，数据溢出，请向栖岩客服提供本错误信息及编码！", true},
};

const char8_t kSessionDefault[] = u8"大厅内部错误，请到澄峰平台下载大厅最新版本！";

// The number is plain ASCII digits, which are the same bytes in GBK, so it can be added after the
// conversion.
std::string HallDefault(int code)
{
    return Gbk(u8"大厅内部错误，请到澄峰平台下载大厅最新版本！错误码：") + std::to_string(code);
}

}  // namespace

TEST(PlatformResultText, EveryRowInBothColumns)
{
    // The session column must have the text for each row; the hall column depends on the row's
    // flag.
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.code);
        const std::string text = Gbk(row.text);
        EXPECT_EQ(GetSessionResultText(row.code), text);
        EXPECT_EQ(GetHallResultText(row.code), row.hall ? text : HallDefault(row.code));
        // The + 1 counts the terminator, so with the strict comparison a text may have at most 510
        // bytes.
        EXPECT_LT(text.size() + 1, 512u);  // fits the response's error field
    }
}

TEST(PlatformResultText, CodesWithoutRowGetTheDefaults)
{
    std::set<int> mapped;
    // The rows' codes are collected first so that the walk over the range can leave them out.
    for (const Row& row : kRows)
        mapped.insert(row.code);
    const std::string sessionDefault = Gbk(kSessionDefault);
    // The whole range the platform uses, its neighbours, and the odd values.
    for (int code = 10000; code <= 13300; ++code) {
        if (mapped.count(code))
            continue;
        // ASSERT rather than EXPECT: a wrong default would otherwise be reported for thousands of
        // codes.
        ASSERT_EQ(GetSessionResultText(code), sessionDefault) << code;
        ASSERT_EQ(GetHallResultText(code), HallDefault(code)) << code;
    }
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating it would give a wider type.
    for (int code : {0, -1, 1, 2147483647, -2147483647 - 1}) {
        EXPECT_EQ(GetSessionResultText(code), sessionDefault) << code;
        EXPECT_EQ(GetHallResultText(code), HallDefault(code)) << code;
    }
    // The hall's default for 10055 ends with the code after the last full-width colon.
    EXPECT_EQ(GetHallResultText(10055).substr(GetHallResultText(10055).size() - 7), Gbk(u8"：10055"));
}

TEST(PlatformResultText, SharedTextsAndEndings)
{
    // These pairs are compared by content, so the texts may be one string or two equal ones.
    EXPECT_STREQ(GetSessionResultText(12112), GetSessionResultText(12113));
    EXPECT_STREQ(GetSessionResultText(13007), GetSessionResultText(13009));
    EXPECT_STREQ(GetSessionResultText(11052), GetSessionResultText(12102));
    EXPECT_STREQ(GetSessionResultText(12202), GetSessionResultText(12203));
    EXPECT_STREQ(GetSessionResultText(12202), GetSessionResultText(12205));
    EXPECT_STREQ(GetSessionResultText(12304), GetSessionResultText(13004));

    const std::string fullWidthBang = Gbk(u8"！");
    for (const Row& row : kRows) {
        const std::string text = GetSessionResultText(row.code);
        // Looking at the last byte alone is enough: the second byte of a GBK character is 0x40 or
        // higher, so 0x21 here can only be an ASCII mark.
        const bool ascii = text.back() == '!';
        const bool fullWidth = text.ends_with(fullWidthBang);
        // The endings differ from row to row and must stay as they are: 12106 ends in an ASCII
        // mark, three codes have no mark at all, and the others end in the full-width one.
        if (row.code == 12106)
            EXPECT_TRUE(ascii) << row.code;
        else if (row.code == 12301 || row.code == 12305 || row.code == 12306)
            EXPECT_FALSE(ascii || fullWidth) << row.code;
        else
            EXPECT_TRUE(fullWidth) << row.code;
    }
}
