#include "hall/profile/UserInfoSet.h"

#include "common/CodePage.h"
#include "hall/program/Globals.h"
#include "hall/profile/CppSQLite3Exception.h"
#include "kits/corekit/GbkText.h"
#include "kits/skinkit/DialogUnits.h"

#include <QRegularExpressionValidator>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <regex>

namespace {

constexpr int kAgeCount = 120;
constexpr int kProvinceParent = 1;
constexpr int kRegionBusyTimeout = 60000;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Hall text (GBK) to UTF-8; empty on failure.
std::string AnsiToUtf8(const char* text) {
    std::unique_ptr<WCHAR, FreeDeleter> wide(AnsiToWide(text));
    if (!wide) return {};
    std::unique_ptr<char, FreeDeleter> utf8(WideToUtf8(wide.get()));
    return utf8 ? std::string(utf8.get()) : std::string();
}

QString Gbk(const char* text) { return GbkToQString(text); }

}  // namespace

CUserInfoSet::CUserInfoSet() : CCollocateItem(IDD_USER_INFO_SET) {
    m_cbImageIndex = 0;
    // A missing file is created empty, as SQLite's plain open does; the lists then stay empty.
    // Without a work folder the file is looked up in the current one, never in the root.
    const std::string folder = g_GlobalUnits.m_szWorkDirectory;
    const std::string path = folder.empty() ? std::string(REGION_DB_NAME) : folder + "/" + REGION_DB_NAME;
    try {
        m_RegionDB.open(AnsiToUtf8(path.c_str()));
        m_RegionDB.setBusyTimeout(kRegionBusyTimeout);
    } catch (const CppSQLite3Exception&) {
        m_RegionDB.close();
    }
}

CUserInfoSet::~CUserInfoSet() { m_RegionDB.close(); }

QWidget* CUserInfoSet::GetControl(int nControlID) {
    switch (nControlID) {
        case IDC_USER_ACCOUNT: return &m_edAccount;
        case IDC_USER_NICKNAME: return &m_edNickName;
        case IDC_USER_QUOTATION: return &m_edQuotation;
        case IDC_USER_EMAIL: return &m_edEmail;
        case IDC_USER_QQ: return &m_edQQ;
        case IDC_USER_WORKPLACE: return &m_edWorkPlace;
        case IDC_USER_SEX: return &m_cbSex;
        case IDC_USER_AGE: return &m_cbAge;
        case IDC_USER_COUNTRY: return &m_cbCountry;
        case IDC_USER_PROVINCE: return &m_cbProvince;
        case IDC_USER_CITY: return &m_cbCity;
        case IDC_USER_DISTRICT: return &m_cbDistrict;
        default: return nullptr;
    }
}

std::string CUserInfoSet::GetControlText(int nControlID) {
    QWidget* control = GetControl(nControlID);
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        text = edit->text();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        text = plain->toPlainText();
    else if (auto* list = qobject_cast<QComboBox*>(control))
        text = list->currentText();
    return QStringToGbk(text).toStdString();
}

void CUserInfoSet::SetControlText(int nControlID, const std::string& text) {
    QWidget* control = GetControl(nControlID);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        const QString shown = GbkToQString(text);
        // The record's text is never cut by a limit: the limit grows to hold it first.
        if (const int limit = EditLimit(nControlID); limit > 0)
            edit->setMaxLength(std::max<int>(limit, static_cast<int>(shown.size())));
        if (nControlID == IDC_USER_NICKNAME)
            m_nNickLimitBytes = std::max<int>(NICKNAME_MAX_BYTES, static_cast<int>(text.size()));
        edit->setText(shown);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->setPlainText(GbkToQString(text));
    }
}

int CUserInfoSet::EditLimit(int nControlID) {
    switch (nControlID) {
        case IDC_USER_NICKNAME: return NICKNAME_MAX_BYTES;
        case IDC_USER_EMAIL: return 30;
        case IDC_USER_QQ: return 20;
        case IDC_USER_WORKPLACE: return 50;
        default: return 0;
    }
}

void CUserInfoSet::SetEditLimit(QLineEdit& edit, int nLimit) {
    // Qt cuts the text to a smaller limit; a text already past it may only get shorter.
    edit.setMaxLength(std::max<int>(nLimit, static_cast<int>(edit.text().size())));
}

bool CUserInfoSet::OnInitDialog() {
    const CDialogUnits units(Gbk("MS Shell Dlg"), 8);
    setFont(units.GetFont());
    resize(units.ToPixelsX(281), units.ToPixelsY(198));

    struct Row {
        QLabel* label;
        const char* text;
        QWidget* control;
        int x, y, w, h;
    };
    const Row rows[] = {
        {&m_stAccount, "账号：", &m_edAccount, 10, 8, 110, 12},
        {&m_stNickName, "昵称：", &m_edNickName, 150, 8, 110, 12},
        {&m_stSex, "性别：", &m_cbSex, 10, 26, 110, 60},
        {&m_stAge, "年龄：", &m_cbAge, 150, 26, 110, 80},
        {&m_stQuotation, "签名：", &m_edQuotation, 10, 44, 250, 34},
        {&m_stCountry, "国家/地区：", &m_cbCountry, 10, 86, 110, 40},
        {&m_stProvince, "省份：", &m_cbProvince, 150, 86, 110, 80},
        {&m_stCity, "城市：", &m_cbCity, 10, 104, 110, 80},
        {&m_stDistrict, "地区：", &m_cbDistrict, 150, 104, 110, 80},
        {&m_stEmail, "邮箱：", &m_edEmail, 10, 122, 250, 12},
        {&m_stQQ, "QQ：", &m_edQQ, 10, 140, 250, 12},
        {&m_stWorkPlace, "工作单位：", &m_edWorkPlace, 10, 158, 250, 12},
    };
    for (const Row& row : rows) {
        row.label->setParent(this);
        row.label->setText(Gbk(row.text));
        row.label->setGeometry(units.MapDialogRect(row.x, row.y + 2, 44, 10));
        row.label->setAttribute(Qt::WA_TranslucentBackground);
        row.control->setParent(this);
        const bool isList = qobject_cast<QComboBox*>(row.control) != nullptr;
        // A drop-down list's template height includes its open list; the closed box is one line.
        row.control->setGeometry(units.MapDialogRect(row.x + 44, row.y, row.w - 44, isList ? 12 : row.h));
        row.control->show();
        row.label->show();
    }
    m_edAccount.setReadOnly(true);

    // 1. Gender, 2. age, 3. country.
    const char* genders[] = {"保密", "男性", "女性"};
    for (int i = 0; i < 3; ++i) m_cbSex.insertItem(i, Gbk(genders[i]), i);
    m_cbSex.setCurrentIndex(0);
    for (int i = 0; i < kAgeCount; ++i) m_cbAge.insertItem(i, QString::number(i), i);
    m_cbAge.setCurrentIndex(0);
    m_cbCountry.insertItem(0, Gbk("中国"), 0);
    m_cbCountry.setCurrentIndex(0);
    // 4. Provinces, none selected.
    m_cbProvince.clear();
    FillRegionList(m_cbProvince, kProvinceParent);
    m_cbProvince.setCurrentIndex(-1);
    // 5. Input limits.
    m_edQQ.setMaxLength(EditLimit(IDC_USER_QQ));
    m_edQQ.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &m_edQQ));
    m_edWorkPlace.setMaxLength(EditLimit(IDC_USER_WORKPLACE));
    m_edEmail.setMaxLength(EditLimit(IDC_USER_EMAIL));
    m_edNickName.setMaxLength(NICKNAME_MAX_BYTES);
    // The limits act on the user's edits only; what the record sets is shown whole.
    for (QLineEdit* edit : {&m_edEmail, &m_edQQ, &m_edWorkPlace}) {
        const int limit = static_cast<int>(edit->maxLength());
        connect(edit, &QLineEdit::textEdited, this, [edit, limit] { SetEditLimit(*edit, limit); });
    }
    connect(&m_edNickName, &QLineEdit::textEdited, this, [this] { OnEnChangeNickName(); });
    // Only the user's choices reload the dependent lists, not the page's own selections.
    connect(&m_cbProvince, qOverload<int>(&QComboBox::activated), this, [this] {
        m_bRegionChosen = true;
        OnSelchangeProvince();
    });
    connect(&m_cbCity, qOverload<int>(&QComboBox::activated), this, [this] {
        m_bRegionChosen = true;
        OnSelchangeCity();
    });
    connect(&m_cbDistrict, qOverload<int>(&QComboBox::activated), this, [this] { m_bRegionChosen = true; });
    return true;
}

void CUserInfoSet::OnEnChangeNickName() {
    if (m_bLimiting) return;
    const QString text = m_edNickName.text();
    // A longer name from the record stays as long as the user does not make it longer.
    const int limitBytes = m_nNickLimitBytes;
    int bytes = 0;
    int scanned = 0;
    for (qsizetype i = 0; i < text.size();) {
        // One character: a surrogate pair stays whole.
        const qsizetype length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const int size = static_cast<int>(QStringToGbk(text.mid(i, length)).size());
        ++scanned;
        if (bytes + size > limitBytes) {
            // Cut before the character that would end past the limit, never inside it.
            m_bLimiting = true;
            m_edNickName.setUpdatesEnabled(false);
            m_edNickName.setText(text.left(i));
            m_edNickName.end(false);
            m_edNickName.setUpdatesEnabled(true);
            m_bLimiting = false;
            SetEditLimit(m_edNickName, scanned);
            m_nNickLimitBytes = std::max(NICKNAME_MAX_BYTES, bytes);
            return;
        }
        bytes += size;
        i += length;
    }
    m_nNickLimitBytes = std::max(NICKNAME_MAX_BYTES, bytes);
    SetEditLimit(m_edNickName, NICKNAME_MAX_BYTES);
}

void CUserInfoSet::FillRegionList(QComboBox& list, int nParentID) {
    if (!m_RegionDB.isOpen()) {
        list.clear();
        return;
    }
    try {
        // The parent id is bound, never formatted into the statement.
        CppSQLite3Statement query =
            m_RegionDB.compileStatement("select region_id,region_name from ecs_region where parent_id = ?");
        query.bind(1, nParentID);
        // Emptied even when no row comes: a region without children shows none.
        list.clear();
        while (query.step()) {
            const std::string name = query.getStringField(1);
            std::unique_ptr<char, FreeDeleter> ansi(Utf8ToAnsi(name.c_str()));
            if (!ansi) continue;
            list.insertItem(list.count(), GbkToQString(ansi.get()), query.getIntField(0));
        }
    } catch (const CppSQLite3Exception&) {
        // The list keeps what it holds.
    }
}

int CUserInfoSet::SelectedValue(const QComboBox& list) {
    const int index = list.currentIndex();
    if (index < 0) return -1;
    return list.itemData(index).toInt();
}

bool CUserInfoSet::SelectValue(QComboBox& list, int nValue) {
    const int index = list.findData(nValue);
    if (index < 0) return false;
    list.setCurrentIndex(index);
    return true;
}

void CUserInfoSet::LoadCities(int nProvinceID, int nWantedCityID, bool bReload) {
    if (nProvinceID == 0 || nWantedCityID == 0) return;
    if (nWantedCityID > 0 && nWantedCityID == SelectedValue(m_cbCity)) return;
    if (!bReload) {
        SelectValue(m_cbCity, nWantedCityID);
        return;
    }
    FillRegionList(m_cbCity, nProvinceID);
    if (!SelectValue(m_cbCity, nWantedCityID)) m_cbCity.setCurrentIndex(-1);
}

void CUserInfoSet::LoadDistricts(int nCityID, int nWantedDistrictID, bool bReload) {
    if (nCityID == 0 || nWantedDistrictID == 0) return;
    if (nWantedDistrictID > 0 && nWantedDistrictID == SelectedValue(m_cbDistrict)) return;
    if (!bReload) {
        SelectValue(m_cbDistrict, nWantedDistrictID);
        return;
    }
    FillRegionList(m_cbDistrict, nCityID);
    if (!SelectValue(m_cbDistrict, nWantedDistrictID)) m_cbDistrict.setCurrentIndex(-1);
}

void CUserInfoSet::OnSelchangeProvince() {
    LoadCities(SelectedValue(m_cbProvince), -2, true);
    m_cbDistrict.clear();
}

void CUserInfoSet::OnSelchangeCity() { LoadDistricts(SelectedValue(m_cbCity), -2, true); }

bool CUserInfoSet::ReloadItem() {
    if (m_pUserInfo == nullptr || !HasWindow()) return true;
    m_bRegionChosen = false;
    const tagUserInfo& info = *m_pUserInfo;
    SetControlText(IDC_USER_ACCOUNT, info.Account);
    SetControlText(IDC_USER_NICKNAME, info.NickName);
    SetControlText(IDC_USER_QUOTATION, info.Quotation);
    SetControlText(IDC_USER_EMAIL, info.Email);
    SetControlText(IDC_USER_QQ, info.QQ);
    SetControlText(IDC_USER_WORKPLACE, info.WorkPlace);

    m_cbSex.setCurrentIndex(info.Sex == "1" ? 1 : info.Sex == "2" ? 2 : 0);
    if (info.Age >= 0 && info.Age < kAgeCount) m_cbAge.setCurrentIndex(info.Age);

    if (info.Province <= 0) return true;
    // Each list shows the record's region or nothing: never a choice left from another record.
    const int shownProvince = SelectedValue(m_cbProvince), shownCity = SelectedValue(m_cbCity);
    if (!SelectValue(m_cbProvince, info.Province)) {
        m_cbProvince.setCurrentIndex(-1);
        m_cbCity.clear();
        m_cbDistrict.clear();
        return true;
    }
    const bool provinceChanged = shownProvince != info.Province;
    if (provinceChanged) FillRegionList(m_cbCity, info.Province);
    if (info.City <= 0 || !SelectValue(m_cbCity, info.City)) {
        m_cbCity.setCurrentIndex(-1);
        m_cbDistrict.clear();
        return true;
    }
    if (provinceChanged || shownCity != info.City) FillRegionList(m_cbDistrict, info.City);
    if (info.District <= 0 || !SelectValue(m_cbDistrict, info.District)) m_cbDistrict.setCurrentIndex(-1);
    return true;
}

bool CUserInfoSet::CollectUserInfo() {
    if (m_pUserInfo == nullptr) return false;
    return CollectUserInfo(*m_pUserInfo);
}

bool CUserInfoSet::CollectUserInfo(tagUserInfo& info) {
    bool changed = false;
    auto take = [&changed](auto& field, const auto& value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    if (HasWindow()) {
        take(info.Account, GetControlText(IDC_USER_ACCOUNT));
        take(info.NickName, GetControlText(IDC_USER_NICKNAME));
        take(info.Quotation, GetControlText(IDC_USER_QUOTATION));
        take(info.Email, GetControlText(IDC_USER_EMAIL));
        take(info.QQ, GetControlText(IDC_USER_QQ));
        take(info.WorkPlace, GetControlText(IDC_USER_WORKPLACE));
        take(info.Sex, std::to_string(m_cbSex.currentIndex()));
        take(info.Age, m_cbAge.currentIndex());
        // The lists speak for the region only once the user chose in them: a region they could
        // not show (not in region.db, or no region at all) is kept, not overwritten with -1.
        if (m_bRegionChosen) {
            take(info.Province, SelectedValue(m_cbProvince));
            take(info.City, SelectedValue(m_cbCity));
            take(info.District, SelectedValue(m_cbDistrict));
        }
    }
    return changed;
}

bool CUserInfoSet::IsValidEmail(const char* text) {
    if (text == nullptr) return false;
    // The address form: a name of letters, digits, '.', '-' and '_' that begins and ends with a
    // letter or digit, '@', labels of the same kind without '.', each followed by '.', and an
    // ending of 2 to 9 letters. Written without nested repeats, so a long near-miss cannot make
    // the matcher backtrack exponentially.
    static const std::regex pattern(
        R"(^[0-9a-zA-Z]([-.\w]*[0-9a-zA-Z])?@([0-9a-zA-Z]([-\w]*[0-9a-zA-Z])?\.)+[a-zA-Z]{2,9}$)");
    try {
        return std::regex_match(text, pattern);
    } catch (const std::regex_error&) {
        // A text that exhausts the matcher is not an address we accept.
        return false;
    }
}
