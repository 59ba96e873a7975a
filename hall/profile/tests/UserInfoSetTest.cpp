#include "hall/profile/UserInfoSet.h"

#include "hall/program/Globals.h"
#include "kits/corekit/GbkText.h"

#include "ProfileTestEnv.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QKeyEvent>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

QString Gbk(const char* text) { return GbkToQString(text); }

// Types text key by key, Chinese characters included.
void Type(QWidget* target, const QString& text) {
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

class UserInfoSetTest : public testing::Test {
protected:
    void SetUp() override {
        m_Host.resize(600, 400);
        m_Page.Create(&m_Host);
        m_Page.m_pUserInfo = &m_Info;
        m_Host.show();
    }
    QComboBox& List(int id) { return *static_cast<QComboBox*>(m_Page.GetControl(id)); }
    QLineEdit& Edit(int id) { return *static_cast<QLineEdit*>(m_Page.GetControl(id)); }
    int Value(int id) {
        QComboBox& list = List(id);
        return list.currentIndex() < 0 ? -1 : list.currentData().toInt();
    }
    // Chooses an entry as the user does (the page reacts to activation).
    void Choose(int id, int value) {
        QComboBox& list = List(id);
        const int index = list.findData(value);
        ASSERT_GE(index, 0) << value;
        list.setCurrentIndex(index);
        emit list.activated(index);
    }

    QWidget m_Host;
    CUserInfoSet m_Page;
    tagUserInfo m_Info;
};

TEST_F(UserInfoSetTest, ReloadShowsTheRecordAndCollectFindsNoChange) {
    m_Info.Account = "engineer01";
    m_Info.NickName = "张工";
    m_Info.Sex = "2";
    m_Info.Age = 35;
    m_Info.Email = "zhang@example.com";
    m_Info.QQ = "12345";
    m_Info.WorkPlace = "设计院";
    m_Info.Quotation = "多行\n签名";
    ASSERT_TRUE(m_Page.ReloadItem());
    EXPECT_EQ(m_Page.GetControlText(IDC_USER_NICKNAME), "张工");
    EXPECT_EQ(m_Page.GetControlText(IDC_USER_QUOTATION), "多行\n签名");
    EXPECT_TRUE(Edit(IDC_USER_ACCOUNT).isReadOnly());
    EXPECT_EQ(List(IDC_USER_SEX).currentText(), Gbk("女性"));
    EXPECT_EQ(List(IDC_USER_AGE).currentText(), "35");
    // The default region ids select 湖北 / 武汉 / 洪山区 from the database.
    EXPECT_EQ(List(IDC_USER_PROVINCE).currentText(), Gbk("湖北"));
    EXPECT_EQ(List(IDC_USER_CITY).currentText(), Gbk("武汉"));
    EXPECT_EQ(List(IDC_USER_DISTRICT).currentText(), Gbk("洪山区"));
    EXPECT_EQ(List(IDC_USER_COUNTRY).currentText(), Gbk("中国"));

    const tagUserInfo before = m_Info;
    EXPECT_FALSE(m_Page.CollectUserInfo());
    EXPECT_EQ(m_Info.Province, before.Province);
    EXPECT_EQ(m_Info.District, before.District);

    Edit(IDC_USER_WORKPLACE).setText(Gbk("新单位"));
    Choose(IDC_USER_SEX, 1);
    EXPECT_TRUE(m_Page.CollectUserInfo());
    EXPECT_EQ(m_Info.WorkPlace, "新单位");
    EXPECT_EQ(m_Info.Sex, "1");
}

TEST_F(UserInfoSetTest, AnotherProvinceEmptiesDistrictsAndCollectsMinusOne) {
    ASSERT_TRUE(m_Page.ReloadItem());
    ASSERT_GT(List(IDC_USER_DISTRICT).count(), 0);
    Choose(IDC_USER_PROVINCE, 25);  // 广东
    EXPECT_EQ(List(IDC_USER_DISTRICT).count(), 0);
    EXPECT_EQ(List(IDC_USER_CITY).count(), 2);
    EXPECT_EQ(List(IDC_USER_CITY).currentIndex(), -1);
    EXPECT_TRUE(m_Page.CollectUserInfo());
    EXPECT_EQ(m_Info.Province, 25);
    EXPECT_EQ(m_Info.City, -1);
    EXPECT_EQ(m_Info.District, -1);
    // Choosing a city fills its districts, none selected.
    Choose(IDC_USER_CITY, 321);
    EXPECT_EQ(List(IDC_USER_DISTRICT).count(), 2);
    EXPECT_EQ(Value(IDC_USER_DISTRICT), -1);
}

TEST_F(UserInfoSetTest, GenderAgeAndRegionEdgeValues) {
    m_Info.Sex = "1";
    m_Info.Age = 40;
    m_Page.ReloadItem();
    ASSERT_EQ(List(IDC_USER_SEX).currentIndex(), 1);
    const struct {
        const char* sex;
        int age;
        int wantSex;
    } cases[] = {{"0", 120, 0}, {"3", -1, 0}, {"", 119, 0}, {"2", 0, 2}};
    int expectedAge = 40;
    for (const auto& c : cases) {
        m_Info.Sex = c.sex;
        m_Info.Age = c.age;
        m_Page.ReloadItem();
        if (c.age >= 0 && c.age <= 119) expectedAge = c.age;
        EXPECT_EQ(List(IDC_USER_SEX).currentIndex(), c.wantSex) << c.sex;
        EXPECT_EQ(List(IDC_USER_AGE).currentIndex(), expectedAge) << c.age;
    }
    // A province of 0 or below leaves the three lists as they are.
    const int province = Value(IDC_USER_PROVINCE), city = Value(IDC_USER_CITY), district = Value(IDC_USER_DISTRICT);
    for (int bad : {0, -5}) {
        m_Info.Province = bad;
        m_Info.City = 320;
        m_Info.District = 2610;
        m_Page.ReloadItem();
        EXPECT_EQ(Value(IDC_USER_PROVINCE), province);
        EXPECT_EQ(Value(IDC_USER_CITY), city);
        EXPECT_EQ(Value(IDC_USER_DISTRICT), district);
    }
    // Another record's regions replace the lists.
    m_Info.Province = 25;
    m_Page.ReloadItem();
    EXPECT_EQ(List(IDC_USER_CITY).currentText(), Gbk("广州"));
    EXPECT_EQ(List(IDC_USER_DISTRICT).currentText(), Gbk("天河区"));
}

TEST_F(UserInfoSetTest, NickNameKeepsWholeCharactersWithinSixteenBytes) {
    const struct {
        QString typed;
        QString kept;
    } cases[] = {
        {QString(16, u'a'), QString(16, u'a')},
        {QString(17, u'a'), QString(16, u'a')},
        {QString(8, u'张'), QString(8, u'张')},
        {QString(9, u'张'), QString(8, u'张')},
        {QString(15, u'a') + u'张', QString(15, u'a')},
        {QString(14, u'a') + u'张', QString(14, u'a') + u'张'},
    };
    QLineEdit& nick = Edit(IDC_USER_NICKNAME);
    for (const auto& c : cases) {
        nick.clear();
        nick.setFocus();
        // Typed one key at a time, as the limit sees it.
        Type(&nick, c.typed);
        EXPECT_EQ(nick.text(), c.kept) << c.typed.toStdString();
        EXPECT_LE(QStringToGbk(nick.text()).size(), 16);
    }
    // Pasted in one go, the cut still falls between characters.
    nick.setText(QString(7, u'张') + "ab" + u'张');
    EXPECT_EQ(nick.text(), QString(7, u'张') + "ab");
}

TEST_F(UserInfoSetTest, QQTakesDigitsOnlyAndLimitsHold) {
    QLineEdit& qq = Edit(IDC_USER_QQ);
    qq.setFocus();
    Type(&qq, "12a3-4");
    EXPECT_EQ(qq.text(), "1234");
    Type(&qq, QString(30, u'9'));
    EXPECT_EQ(qq.text().size(), 20);
    EXPECT_EQ(Edit(IDC_USER_EMAIL).maxLength(), 30);
    EXPECT_EQ(Edit(IDC_USER_WORKPLACE).maxLength(), 50);
}

TEST(UserInfoSetEmailTest, AddressForms) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"a@b.cn", true},
        {"first.last@mail.dept.example.com", true},
        {"a_b-c@my-host_1.org", true},
        {"a@b.c", false},
        {"a@b.abcdefghij", false},
        {"a.@b.cn", false},
        {"-a@b.cn", false},
        {"a@-b.cn", false},
        {"a@b.c1", false},
        {"a@b", false},
        {"", false},
        {"ab@cd.cn ", false},
        // A long near-miss finishes instead of backtracking for ever.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa@", false},
        {"a@bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.c-", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CUserInfoSet::IsValidEmail(c.text), c.valid) << c.text;
    EXPECT_FALSE(CUserInfoSet::IsValidEmail(nullptr));
}

TEST(UserInfoSetNoDatabaseTest, MissingDatabaseLeavesRegionListsEmpty) {
    char saved[sizeof(g_GlobalUnits.m_szWorkDirectory)];
    std::memcpy(saved, g_GlobalUnits.m_szWorkDirectory, sizeof(saved));
    const std::string folder = HomeDir() + "/nodb";
    std::remove((folder + "/region.db").c_str());
    std::snprintf(g_GlobalUnits.m_szWorkDirectory, sizeof(saved), "%s", folder.c_str());
    {
        QWidget host;
        CUserInfoSet page;
        page.Create(&host);
        tagUserInfo info;
        page.m_pUserInfo = &info;
        page.ReloadItem();
        EXPECT_EQ(static_cast<QComboBox*>(page.GetControl(IDC_USER_PROVINCE))->count(), 0);
        EXPECT_TRUE(page.CollectUserInfo());
        EXPECT_EQ(info.Province, -1);
        EXPECT_EQ(info.City, -1);
        EXPECT_EQ(info.District, -1);
    }
    std::memcpy(g_GlobalUnits.m_szWorkDirectory, saved, sizeof(saved));
}

TEST(UserInfoSetNoDatabaseTest, WithoutRecordNothingIsCollected) {
    QWidget host;
    CUserInfoSet page;
    page.Create(&host);
    EXPECT_TRUE(page.ReloadItem());
    EXPECT_FALSE(page.CollectUserInfo());
}

}  // namespace
