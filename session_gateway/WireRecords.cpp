// Owning forms of the user-state records and of the login request. What the runtime creates is
// built with the default constructors and owns nothing; the library's own session state and
// login request own what they point to.
#include "session_gateway/SessionWire.h"

namespace SessionSoap {

ns5__NativeFilledUserInfoDefine::ns5__NativeFilledUserInfoDefine()
    : userName(nullptr), password(nullptr), lanIp(nullptr), soap(nullptr), m_bOwnsMembers(false) {}

ns5__NativeFilledUserInfoDefine::ns5__NativeFilledUserInfoDefine(bool bOwnsMembers)
    : userName(nullptr), password(nullptr), lanIp(nullptr), soap(nullptr), m_bOwnsMembers(bOwnsMembers) {
    if (m_bOwnsMembers) {
        userName = new std::string;
        password = new std::string;
        lanIp = new std::string;
    }
}

ns5__NativeFilledUserInfoDefine::~ns5__NativeFilledUserInfoDefine() {
    if (m_bOwnsMembers) {
        delete userName;
        delete password;
        delete lanIp;
    }
}

ns5__ServerFilledUserInfoDefine::ns5__ServerFilledUserInfoDefine()
    : wanIP(nullptr), loginTime(0), permissionStub(nullptr), userId(nullptr), lastVisitTime(0), soap(nullptr),
      m_bOwnsMembers(false) {}

ns5__ServerFilledUserInfoDefine::ns5__ServerFilledUserInfoDefine(bool bOwnsMembers)
    : wanIP(nullptr), loginTime(0), permissionStub(nullptr), userId(nullptr), lastVisitTime(0), soap(nullptr),
      m_bOwnsMembers(bOwnsMembers) {
    if (m_bOwnsMembers) {
        wanIP = new std::string;
        permissionStub = new std::string;
        userId = new std::string;
    }
}

ns5__ServerFilledUserInfoDefine::~ns5__ServerFilledUserInfoDefine() {
    if (m_bOwnsMembers) {
        delete wanIP;
        delete permissionStub;
        delete userId;
    }
}

ns5__UserStateInfoDefine::ns5__UserStateInfoDefine()
    : serverFilled(nullptr), nativeFilled(nullptr), soap(nullptr), m_bOwnsMembers(false) {}

ns5__UserStateInfoDefine::ns5__UserStateInfoDefine(bool bOwnsMembers)
    : serverFilled(nullptr), nativeFilled(nullptr), soap(nullptr), m_bOwnsMembers(bOwnsMembers) {
    if (m_bOwnsMembers) {
        serverFilled = new ns5__ServerFilledUserInfoDefine(true);
        nativeFilled = new ns5__NativeFilledUserInfoDefine(true);
    }
}

ns5__UserStateInfoDefine::~ns5__UserStateInfoDefine() {
    if (m_bOwnsMembers) {
        delete serverFilled;
        delete nativeFilled;
    }
}

// The runtime may make one from an answer that names the type: that one owns nothing.
ns1__login::ns1__login() : nui(nullptr), soap(nullptr), m_bOwnsMembers(false) {}

ns1__login::ns1__login(bool bOwnsMembers)
    : nui(bOwnsMembers ? new ns5__NativeFilledUserInfoDefine(true) : nullptr), soap(nullptr),
      m_bOwnsMembers(bOwnsMembers) {}

ns1__login::~ns1__login() {
    if (m_bOwnsMembers) delete nui;
}

}  // namespace SessionSoap
