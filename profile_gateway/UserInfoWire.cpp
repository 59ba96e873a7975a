// The user profile's wire class: the one message class that may own what its members point to.
#include "profile_gateway/ServiceSoap.h"

namespace UserSoap {

namespace {

std::string* ns1__UserInfo::*const kStringMembers[] = {
    &ns1__UserInfo::Account,  &ns1__UserInfo::Sex,       &ns1__UserInfo::FaceName,
    &ns1__UserInfo::Email,    &ns1__UserInfo::QQ,        &ns1__UserInfo::WorkPlace,
    &ns1__UserInfo::NickName, &ns1__UserInfo::Quotation, &ns1__UserInfo::ImageID};

}  // namespace

ns1__UserInfo::ns1__UserInfo()
    : LastUpdateDateTime(0), Account(nullptr), Sex(nullptr), Age(0), FaceName(nullptr),
      Email(nullptr), QQ(nullptr), WorkPlace(nullptr), NickName(nullptr), Quotation(nullptr),
      Province(0), City(0), District(0), ImageID(nullptr), soap(nullptr), m_bOwnsMembers(false) {}

// Every string element present and empty, so a profile sent is always complete; the caller sets
// the value members.
ns1__UserInfo::ns1__UserInfo(bool bOwnsMembers) : ns1__UserInfo() {
  m_bOwnsMembers = bOwnsMembers;
  if (m_bOwnsMembers) {
    for (auto member : kStringMembers) this->*member = new std::string();
  }
}

// A copy of an owning profile owns copies of the strings, so the two never free the same one.
ns1__UserInfo::ns1__UserInfo(const ns1__UserInfo& other) : ns1__UserInfo() { *this = other; }

ns1__UserInfo& ns1__UserInfo::operator=(const ns1__UserInfo& other) {
  if (this == &other) return *this;
  if (m_bOwnsMembers) {
    for (auto member : kStringMembers) delete (this->*member);
  }
  LastUpdateDateTime = other.LastUpdateDateTime;
  Age = other.Age;
  Province = other.Province;
  City = other.City;
  District = other.District;
  soap = other.soap;
  m_bOwnsMembers = other.m_bOwnsMembers;
  for (auto member : kStringMembers) {
    const std::string* value = other.*member;
    this->*member = (m_bOwnsMembers && value) ? new std::string(*value)
                                              : const_cast<std::string*>(value);
  }
  return *this;
}

ns1__UserInfo::~ns1__UserInfo() {
  if (m_bOwnsMembers) {
    for (auto member : kStringMembers) delete (this->*member);
  }
}

}  // namespace UserSoap
