/*
 * Tests the profile page on a bare host widget, without the dialog. ReloadItem fills the controls
 * from the record behind m_pUserInfo, and CollectUserInfo writes them back and returns whether
 * something changed. Province, city and district form a chain of lists read from region.db in the
 * work folder, where a choice in one refills or empties those below it. Other tests type key by
 * key to check the input limits, which must not cut texts that come from the record.
 */
#include "hall/profile/UserInfoSet.h"

#include "hall/program/Globals.h"
#include "hall/profile/CppSQLite3DB.h"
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
    // The edit takes the character from the event's text, so the key code can be 0. Each character
    // is one UTF-16 unit here, which suits the common Chinese characters used.
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

// Region ids of the built database (the division codes).
constexpr int kHubei = 42, kWuhan = 4201, kHongshan = 420111;
// A child's code begins with its parent's: 44, then 4401, then 440106. kDongguan is a city with no
// districts under it, which one test needs.
constexpr int kGuangdong = 44, kGuangzhou = 4401, kTianhe = 440106, kShenzhen = 4403, kDongguan = 4419;
constexpr int kBeijing = 11, kBeijingCity = 1101;

// How many regions the built database holds under a parent.
int ChildCount(int parent) {
    // Opens its own connection on each call. Tests take expected list sizes from the database this
    // way, so they do not depend on its exact contents.
    CppSQLite3DB db;
    db.open(BinDir() + "/region.db");
    CppSQLite3Statement query = db.compileStatement("select count(*) from ecs_region where parent_id = ?");
    query.bind(1, parent);
    // -1 when no row comes, which no list size can equal.
    return query.step() ? query.getIntField(0) : -1;
}

class UserInfoSetTest : public testing::Test {
protected:
    void SetUp() override {
        m_Host.resize(600, 400);
        m_Page.Create(&m_Host);
        // A default record has a region that region.db does not hold, so a real chain is set for
        // the lists to show.
        m_Info.Province = kHubei;
        m_Info.City = kWuhan;
        m_Info.District = kHongshan;
        // The page keeps a pointer to the record, so tests change m_Info and call ReloadItem.
        // Nothing is loaded yet at this point.
        m_Page.m_pUserInfo = &m_Info;
        m_Host.show();
    }
    QComboBox& List(int id) { return *static_cast<QComboBox*>(m_Page.GetControl(id)); }
    QLineEdit& Edit(int id) { return *static_cast<QLineEdit*>(m_Page.GetControl(id)); }
    // Without a selection currentData is empty and would read as 0, so that case is answered with
    // -1.
    int Value(int id) {
        QComboBox& list = List(id);
        return list.currentIndex() < 0 ? -1 : list.currentData().toInt();
    }
    // Chooses an entry as the user does (the page reacts to activation).
    void Choose(int id, int value) {
        QComboBox& list = List(id);
        const int index = list.findData(value);
        ASSERT_GE(index, 0) << value;
        // setCurrentIndex does not emit activated, which Qt reserves for the user's own choice, so
        // the signal is sent by hand.
        list.setCurrentIndex(index);
        emit list.activated(index);
    }

    // Declared before m_Page, its child widget. The page is then destroyed first and detaches
    // itself, and the host does not try to delete a member.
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
    // The record's region ids select 湖北省 / 武汉市 / 洪山区 from the database.
    EXPECT_EQ(List(IDC_USER_PROVINCE).currentText(), Gbk("湖北省"));
    EXPECT_EQ(List(IDC_USER_CITY).currentText(), Gbk("武汉市"));
    EXPECT_EQ(List(IDC_USER_DISTRICT).currentText(), Gbk("洪山区"));
    EXPECT_EQ(List(IDC_USER_COUNTRY).currentText(), Gbk("中国"));

    // A copy is needed because CollectUserInfo writes into m_Info itself.
    const tagUserInfo before = m_Info;
    EXPECT_FALSE(m_Page.CollectUserInfo());
    EXPECT_EQ(m_Info.Province, before.Province);
    EXPECT_EQ(m_Info.District, before.District);

    Edit(IDC_USER_WORKPLACE).setText(Gbk("新单位"));
    Choose(IDC_USER_SEX, 1);
    // True once a control differs from the record, and the record then holds the new values.
    EXPECT_TRUE(m_Page.CollectUserInfo());
    EXPECT_EQ(m_Info.WorkPlace, "新单位");
    EXPECT_EQ(m_Info.Sex, "1");
}

TEST_F(UserInfoSetTest, AnotherProvinceEmptiesDistrictsAndCollectsMinusOne) {
    ASSERT_TRUE(m_Page.ReloadItem());
    // The list has to hold something first, or finding it empty below would prove nothing.
    ASSERT_GT(List(IDC_USER_DISTRICT).count(), 0);
    Choose(IDC_USER_PROVINCE, kGuangdong);
    EXPECT_EQ(List(IDC_USER_DISTRICT).count(), 0);
    EXPECT_EQ(List(IDC_USER_CITY).count(), ChildCount(kGuangdong));
    EXPECT_EQ(List(IDC_USER_CITY).currentIndex(), -1);
    EXPECT_TRUE(m_Page.CollectUserInfo());
    EXPECT_EQ(m_Info.Province, kGuangdong);
    // The new province leaves city and district without a selection, and that is collected as -1.
    // The old Hubei ids must not stay beside Guangdong.
    EXPECT_EQ(m_Info.City, -1);
    EXPECT_EQ(m_Info.District, -1);
    // Choosing a city fills its districts, none selected.
    Choose(IDC_USER_CITY, kShenzhen);
    EXPECT_EQ(List(IDC_USER_DISTRICT).count(), ChildCount(kShenzhen));
    EXPECT_GT(List(IDC_USER_DISTRICT).count(), 0);
    EXPECT_EQ(Value(IDC_USER_DISTRICT), -1);
    // A city without districts leaves none from the city before, so none is sent.
    Choose(IDC_USER_DISTRICT, 440304);
    Choose(IDC_USER_CITY, kDongguan);
    EXPECT_EQ(List(IDC_USER_DISTRICT).count(), 0);
    // The city changes from the -1 collected above to kDongguan, so there is a change. The
    // district chosen under Shenzhen must not be sent with it.
    EXPECT_TRUE(m_Page.CollectUserInfo());
    EXPECT_EQ(m_Info.City, kDongguan);
    EXPECT_EQ(m_Info.District, -1);
}

TEST_F(UserInfoSetTest, RegionsNotInTheDatabaseShowNothing) {
    ASSERT_TRUE(m_Page.ReloadItem());
    ASSERT_EQ(Value(IDC_USER_DISTRICT), kHongshan);
    const struct {
        int province, city, district;
        // The wanted values are those of the selected entries, with -1 for no selection.
        int wantProvince, wantCity, wantDistrict;
        int cities, districts;  // list sizes, -1: the children of the record's region
    } cases[] = {
        // The record defaults of another numbering: no such province.
        {24, 311, 2596, -1, -1, -1, 0, 0},
        // A province that exists with a city of another province.
        {kGuangdong, kWuhan, kHongshan, kGuangdong, -1, -1, -1, 0},
        // A district that lies elsewhere.
        {kGuangdong, kGuangzhou, kHongshan, kGuangdong, kGuangzhou, -1, -1, -1},
        {kGuangdong, kGuangzhou, kTianhe, kGuangdong, kGuangzhou, kTianhe, -1, -1},
        // From a shown region to one that is not there, and back.
        {kBeijing, 99, 0, kBeijing, -1, -1, -1, 0},
        {9999, kBeijingCity, 110101, -1, -1, -1, 0, 0},
        {kBeijing, kBeijingCity, 110105, kBeijing, kBeijingCity, 110105, -1, -1},
    };
    // The cases run in order on one page, so each also tests the change from the one before. The
    // unknown province 9999 follows a shown Beijing and must empty both lower lists, although its
    // city and district ids exist.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.province << "/" << c.city << "/" << c.district);
        m_Info.Province = c.province;
        m_Info.City = c.city;
        m_Info.District = c.district;
        m_Page.ReloadItem();
        EXPECT_EQ(Value(IDC_USER_PROVINCE), c.wantProvince);
        EXPECT_EQ(Value(IDC_USER_CITY), c.wantCity);
        EXPECT_EQ(Value(IDC_USER_DISTRICT), c.wantDistrict);
        // For Guangdong with Wuhan as its city, -1 means all cities of Guangdong are listed, while
        // the district list is empty because Wuhan is not among them.
        EXPECT_EQ(List(IDC_USER_CITY).count(), c.cities < 0 ? ChildCount(c.province) : c.cities);
        EXPECT_EQ(List(IDC_USER_DISTRICT).count(), c.districts < 0 ? ChildCount(c.city) : c.districts);
    }
    // The province list itself is never emptied by a record.
    EXPECT_EQ(List(IDC_USER_PROVINCE).count(), ChildCount(1));
    // A region the lists cannot show is kept on OK, unless the user chooses another.
    m_Info.Province = 24;
    m_Info.City = 311;
    m_Info.District = 2596;
    m_Page.ReloadItem();
    m_Page.CollectUserInfo();
    // No list has a selection now, yet the ids are not turned into -1. That happens only after the
    // user has chosen a province, as below.
    EXPECT_EQ(m_Info.Province, 24);
    EXPECT_EQ(m_Info.City, 311);
    EXPECT_EQ(m_Info.District, 2596);
    Choose(IDC_USER_PROVINCE, kHubei);
    EXPECT_TRUE(m_Page.CollectUserInfo());
    EXPECT_EQ(m_Info.Province, kHubei);
    EXPECT_EQ(m_Info.City, -1);
    EXPECT_EQ(m_Info.District, -1);
}

TEST_F(UserInfoSetTest, RecordTextsAreShownWholeAndLimitsHoldOnlyWhatIsTyped) {
    const std::string email = "first.middle.last@engineering.example.cn";  // 40 characters
    const std::string nick = "一个很长的昵称超过十六字节";                      // 26 bytes
    // Over the 50 characters the field allows for typing; the 25 digits below likewise exceed the
    // limit of 20.
    const std::string work = std::string(60, 'w');
    m_Info.Email = email;
    m_Info.NickName = nick;
    m_Info.WorkPlace = work;
    m_Info.QQ = std::string(25, '7');
    m_Info.Sex = "0";
    ASSERT_TRUE(m_Page.ReloadItem());
    EXPECT_EQ(m_Page.GetControlText(IDC_USER_EMAIL), email);
    EXPECT_EQ(m_Page.GetControlText(IDC_USER_NICKNAME), nick);
    EXPECT_EQ(m_Page.GetControlText(IDC_USER_WORKPLACE), work);
    EXPECT_EQ(m_Page.GetControlText(IDC_USER_QQ), m_Info.QQ);
    // Nothing changed, so nothing was cut on the way back.
    EXPECT_FALSE(m_Page.CollectUserInfo());
    EXPECT_EQ(m_Info.Email, email);

    // Typing into a text past the limit is refused; deleting is not, and the limit comes back.
    QLineEdit& mail = Edit(IDC_USER_EMAIL);
    mail.setFocus();
    mail.end(false);
    Type(&mail, "x");
    EXPECT_EQ(mail.text().toStdString(), email);
    // Deleting 12 of 40 characters leaves 28, under the limit of 30, so only two of the five
    // letters typed next fit.
    for (int i = 0; i < 12; ++i) mail.backspace();
    EXPECT_EQ(mail.text().size(), 28);
    Type(&mail, "abcde");
    EXPECT_EQ(mail.text().size(), 30);

    QLineEdit& nickEdit = Edit(IDC_USER_NICKNAME);
    nickEdit.setFocus();
    nickEdit.end(false);
    Type(&nickEdit, QString::fromUtf16(u"字"));
    EXPECT_EQ(m_Page.GetControlText(IDC_USER_NICKNAME), nick);
    // Takes one character of two bytes, 26 down to 24. That is still over 16, so the letters that
    // follow are refused.
    nickEdit.backspace();
    Type(&nickEdit, "ab");
    EXPECT_EQ(QStringToGbk(nickEdit.text()).size(), 24);
    // Another record's short name brings the 16-byte limit back.
    m_Info.NickName = "ab";
    m_Page.ReloadItem();
    nickEdit.end(false);
    Type(&nickEdit, QString(20, u'c'));
    // The two bytes of the new name leave room for 14 of the 20 letters.
    EXPECT_EQ(nickEdit.text(), "ab" + QString(14, u'c'));
}

TEST_F(UserInfoSetTest, GenderAgeAndRegionEdgeValues) {
    m_Info.Sex = "1";
    m_Info.Age = 40;
    m_Page.ReloadItem();
    ASSERT_EQ(List(IDC_USER_SEX).currentIndex(), 1);
    // Gender texts other than "1" and "2" select entry 0. Ages run from 0 to 119, so 120 and -1
    // lie just outside.
    const struct {
        const char* sex;
        int age;
        int wantSex;
    } cases[] = {{"0", 120, 0}, {"3", -1, 0}, {"", 119, 0}, {"2", 0, 2}};
    // An age out of range leaves the list as it was, so the expected value is carried from case to
    // case: 40, 40, 119, 0.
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
        // A real city and district, to show that a province of 0 or below stops them from being
        // looked up too.
        m_Info.City = kGuangzhou;
        m_Info.District = kTianhe;
        m_Page.ReloadItem();
        EXPECT_EQ(Value(IDC_USER_PROVINCE), province);
        EXPECT_EQ(Value(IDC_USER_CITY), city);
        EXPECT_EQ(Value(IDC_USER_DISTRICT), district);
    }
    // Another record's regions replace the lists.
    m_Info.Province = kGuangdong;
    m_Page.ReloadItem();
    EXPECT_EQ(List(IDC_USER_CITY).currentText(), Gbk("广州市"));
    EXPECT_EQ(List(IDC_USER_DISTRICT).currentText(), Gbk("天河区"));
}

TEST_F(UserInfoSetTest, NickNameKeepsWholeCharactersWithinSixteenBytes) {
    // The limit counts GBK bytes, two for each Chinese character. Eight of them fill it; fifteen
    // letters and one would make 17, so that character is dropped whole, while fourteen and one
    // make exactly 16.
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
    nick.clear();
    // 7 * 2 + 2 bytes fill the limit, so the last character is left out.
    nick.insert(QString(7, u'张') + "ab" + u'张');
    EXPECT_EQ(nick.text(), QString(7, u'张') + "ab");
}

TEST_F(UserInfoSetTest, QQTakesDigitsOnlyAndLimitsHold) {
    QLineEdit& qq = Edit(IDC_USER_QQ);
    qq.setFocus();
    Type(&qq, "12a3-4");
    // Letters and the dash are dropped one by one while the digits around them stay. Of the 30
    // nines typed next, 16 fit.
    EXPECT_EQ(qq.text(), "1234");
    Type(&qq, QString(30, u'9'));
    EXPECT_EQ(qq.text().size(), 20);
    EXPECT_EQ(Edit(IDC_USER_EMAIL).maxLength(), 30);
    EXPECT_EQ(Edit(IDC_USER_WORKPLACE).maxLength(), 50);
}

TEST(UserInfoSetEmailTest, AddressForms) {
    // The last part of the domain is refused with one letter and with ten, and passes with two or
    // three. The whole text has to match, so a trailing space is enough to refuse an address.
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
    // Null counts as an invalid address and must not be read.
    EXPECT_FALSE(CUserInfoSet::IsValidEmail(nullptr));
}

TEST(UserInfoSetNoDatabaseTest, MissingDatabaseLeavesRegionListsEmptyAndTheRegionAsItWas) {
    // The work folder is global, so it is saved here and put back at the end for the tests that
    // need region.db.
    char saved[sizeof(g_GlobalUnits.m_szWorkDirectory)];
    std::memcpy(saved, g_GlobalUnits.m_szWorkDirectory, sizeof(saved));
    const std::string folder = HomeDir() + "/nodb";
    // Removes a leftover database that would defeat the test; that it is usually absent does not
    // matter.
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
        // Saving other edits never overwrites the region the lists could not show.
        static_cast<QLineEdit*>(page.GetControl(IDC_USER_WORKPLACE))->setText(QStringLiteral("Works"));
        // The edited workplace alone makes this true. The region keeps the values of a default
        // record, checked below.
        EXPECT_TRUE(page.CollectUserInfo());
        EXPECT_EQ(info.WorkPlace, "Works");
        EXPECT_EQ(info.Province, 24);
        EXPECT_EQ(info.City, 311);
        EXPECT_EQ(info.District, 2596);
    }
    std::memcpy(g_GlobalUnits.m_szWorkDirectory, saved, sizeof(saved));
}

TEST(UserInfoSetNoDatabaseTest, WithoutRecordNothingIsCollected) {
    QWidget host;
    CUserInfoSet page;
    page.Create(&host);
    // Without a record the reload still succeeds, but there is nothing to write to, so collecting
    // reports no change.
    EXPECT_TRUE(page.ReloadItem());
    EXPECT_FALSE(page.CollectUserInfo());
}

}  // namespace
