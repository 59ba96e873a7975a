#pragma once
// The personal information page of the profile dialog: shows and edits the fields of the user's
// record, with province, city and district read from region.db. It never sends anything; the
// dialog does.

#include "common/interfaces/UserServiceEngine.h"
#include "hall/profile/CollocateItem.h"
#include "hall/profile/CppSQLite3DB.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <string>
#include <vector>

inline constexpr UINT IDD_USER_INFO_SET = 315;
inline constexpr int IDC_USER_ACCOUNT = 1158;
inline constexpr int IDC_USER_NICKNAME = 1159;
inline constexpr int IDC_USER_QUOTATION = 1160;
inline constexpr int IDC_USER_EMAIL = 1161;
inline constexpr int IDC_USER_QQ = 1162;
inline constexpr int IDC_USER_WORKPLACE = 1163;
inline constexpr int IDC_USER_SEX = 1164;
inline constexpr int IDC_USER_AGE = 1166;
inline constexpr int IDC_USER_COUNTRY = 1167;
inline constexpr int IDC_USER_PROVINCE = 1168;
inline constexpr int IDC_USER_CITY = 1169;
inline constexpr int IDC_USER_DISTRICT = 1170;

inline constexpr int NICKNAME_MAX_BYTES = 16;
inline constexpr char REGION_DB_NAME[] = "region.db";

class CUserInfoSet : public CCollocateItem {
public:
    // Opens <work folder>/region.db.
    CUserInfoSet();
    ~CUserInfoSet() override;

    bool CanLeaveItem() override { return true; }
    bool CheckItem() override { return true; }
    bool ReloadItem() override;

    // Copies the controls into the record; true when any field changed.
    bool CollectUserInfo();
    // The same into another record (the dialog collects into a copy it sends first).
    bool CollectUserInfo(tagUserInfo& info);
    static bool IsValidEmail(const char* text);

    void LoadCities(int nProvinceID, int nWantedCityID, bool bReload);
    void LoadDistricts(int nCityID, int nWantedDistrictID, bool bReload);

    tagUserInfo* m_pUserInfo = nullptr;

    QWidget* GetControl(int nControlID);
    // Texts of the controls in the hall's code page.
    std::string GetControlText(int nControlID);
    void SetControlText(int nControlID, const std::string& text);

protected:
    bool OnInitDialog() override;

private:
    void OnEnChangeNickName();
    // A limit holds what the user types; a longer text set from the record stays whole and
    // can only shrink.
    static void SetEditLimit(QLineEdit& edit, int nLimit);
    static int EditLimit(int nControlID);
    void OnSelchangeProvince();
    void OnSelchangeCity();
    // Fills list with the children of parentId; the list is emptied just before the first row.
    void FillRegionList(QComboBox& list, int nParentID);
    static int SelectedValue(const QComboBox& list);
    static bool SelectValue(QComboBox& list, int nValue);

    CppSQLite3DB m_RegionDB;

    QLabel m_stAccount, m_stNickName, m_stSex, m_stAge, m_stQuotation, m_stCountry, m_stProvince, m_stCity,
        m_stDistrict, m_stEmail, m_stQQ, m_stWorkPlace;
    QLineEdit m_edAccount, m_edNickName, m_edEmail, m_edQQ, m_edWorkPlace;
    QPlainTextEdit m_edQuotation;
    QComboBox m_cbSex, m_cbAge, m_cbCountry, m_cbProvince, m_cbCity, m_cbDistrict;
    bool m_bLimiting = false;
    bool m_bRegionChosen = false;  // the user chose in a region list since the last reload
    int m_nNickLimitBytes = NICKNAME_MAX_BYTES;  // larger while a longer record text is shown
};
