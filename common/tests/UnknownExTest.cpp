/*
 * Checks the version rule, the interface match and the CreateComponent template against a probe
 * class that counts its live instances. The probe answers for two interfaces and can be told to
 * throw from its query. The creation tests reset the shared counter, create, and read it again, so
 * an object left behind by a failed creation shows up as a count above zero.
 */
#include "common/UnknownEx.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct VersionCase {
    DWORD asked;
    DWORD own;
    bool accepted;
};

TEST(VersionRule, AcceptsByTheTopThreeBytes) {
    // Against own 0x01010000, asked 0x010100FF passes because the lowest byte is ignored, while
    // 0x01010100 fails because its third byte, 01, is above the own 00.
    const VersionCase cases[] = {
        {0x01010000, 0x01010000, true},  {0x010100FF, 0x01010000, true},  {0x01010001, 0x01010000, true},
        {0x01010100, 0x01010000, false}, {0x02020000, 0x01010000, false}, {0x01020000, 0x01010000, false},
        {0x00000000, 0x01010000, false}, {0x02010000, 0x01010000, false}, {0x00010000, 0x01010000, false},
        {0x01010000, 0x01010100, true},  {0x010101FF, 0x01010100, true},  {0x010100AB, 0x01010100, true},
        {0x01010200, 0x01010100, false}, {0x0101FF00, 0x01010100, false},
        // Only b1 of the own version counts.
        {0x01010100, 0x02020100, true},
    };
    for (const auto& c : cases) EXPECT_EQ(VersionAccepted(c.asked, c.own), c.accepted) << std::hex << c.asked << " vs " << c.own;
}

TEST(VersionRule, InterfaceMatchesNeedsTheSameId) {
    const GUID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_TRUE(InterfaceMatches(IID_IUnknownEx, 0x01010100, IID_IUnknownEx, VER_IUnknownEx));
    EXPECT_FALSE(InterfaceMatches(other, 0x01010100, IID_IUnknownEx, VER_IUnknownEx));
    EXPECT_EQ(GuidToString(IID_IUnknownEx), "{92D87E91-5A5B-4A45-8CFD-382FE6B32B0B}");
}

// {0B9E3F1A-4C2D-4E6F-8A1B-2C3D4E5F6A7B}
constexpr GUID IID_IProbe{0x0B9E3F1A, 0x4C2D, 0x4E6F, {0x8A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x6A, 0x7B}};

struct IProbe : IUnknownEx {};

int g_live = 0;

// Must live on the heap, since Release deletes it; the pointer is dead after that call.
class CProbe : public IProbe {
public:
    explicit CProbe(bool throwOnQuery = false) : m_throwOnQuery(throwOnQuery) { ++g_live; }
    virtual ~CProbe() { --g_live; }
    bool IsValid() override { return true; }
    bool Release() override {
        delete this;
        return true;
    }
    void* QueryInterface(const GUID& iid, DWORD version) override {
        if (m_throwOnQuery) throw std::runtime_error("query");
        // The cast fixes which base pointer goes into the void*, so a caller may cast it back to
        // the interface it asked for.
        if (InterfaceMatches(iid, version, IID_IProbe, 0x01010000)) return static_cast<IProbe*>(this);
        if (InterfaceMatches(iid, version, IID_IUnknownEx, VER_IUnknownEx)) return static_cast<IUnknownEx*>(this);
        return nullptr;
    }

private:
    bool m_throwOnQuery;
};

class CThrowingProbe : public CProbe {
public:
    // The CProbe part is already built and counted here, so unwinding runs its destructor and
    // brings g_live back to 0.
    CThrowingProbe() { throw std::runtime_error("construction"); }
};

TEST(CreateComponent, HandsOutTheInterfaceAsked) {
    g_live = 0;
    void* made = CreateComponent<CProbe>(&IID_IProbe, 0x010100FF);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(g_live, 1);
    auto* probe = static_cast<IProbe*>(made);
    EXPECT_EQ(probe->QueryInterface(IID_IUnknownEx, 0x01010100), static_cast<IUnknownEx*>(probe));
    EXPECT_TRUE(probe->Release());
    EXPECT_EQ(g_live, 0);
}

TEST(CreateComponent, DestroysTheObjectWhenTheQueryFails) {
    g_live = 0;
    const GUID unknown{9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}};
    EXPECT_EQ(CreateComponent<CProbe>(&unknown, 0x01010000), nullptr);
    EXPECT_EQ(CreateComponent<CProbe>(&IID_IProbe, 0x01010100), nullptr);  // newer than the object's
    EXPECT_EQ(CreateComponent<CProbe>(nullptr, 0x01010000), nullptr);
    // The trailing true is passed on to the CProbe constructor and arms the throw.
    EXPECT_EQ(CreateComponent<CProbe>(&IID_IProbe, 0x01010000, true), nullptr);  // query throws
    // One count covers the four failed calls above.
    EXPECT_EQ(g_live, 0);
}

TEST(CreateComponent, ConstructionFailureIsNull) {
    g_live = 0;
    EXPECT_EQ(CreateComponent<CThrowingProbe>(&IID_IProbe, 0x01010000), nullptr);
    EXPECT_EQ(g_live, 0);
}

}  // namespace
