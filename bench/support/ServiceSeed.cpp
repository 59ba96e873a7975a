/*
 * Writes one run of XML elements in a single pass: level 1 types, level 2 kinds, then level 3
 * services, each service followed by its version record. ParentID links a level to the one above,
 * and the values follow from the loop indexes, so equal counts give equal text.
 */
#include "bench/support/ServiceSeed.h"

#include <algorithm>
#include <sstream>

namespace {

// The seed is UTF-8; narrow literals are GBK in this build.
#define U8(text) reinterpret_cast<const char*>(u8##text)

}  // namespace

std::string ServiceSeedRecords(int services) {
    // 25,000 services give 25 kinds; 3,000 would give 3, so the floor of 10 applies. It also keeps
    // i % kinds from dividing by zero.
    const int kinds = std::max(10, services / 1000);
    std::ostringstream out;
    for (int t = 0; t < 10; ++t)
        out << "<service ID='" << 1 + t << "' Name='" << U8("设计类型") << t << "' Level='1' ParentID='0' OrderNum='" << t
            << "' ShopUrl='http://127.0.0.1/shop'/>";
    for (int k = 0; k < kinds; ++k)
        out << "<service ID='" << 100 + k << "' Name='" << U8("结构种类") << k << "' Level='2' ParentID='" << 1 + k % 10
            << "' OrderNum='" << k << "'/>";
    for (int i = 0; i < services; ++i) {
        // Types take IDs from 1, kinds from 100 and services from 2000, which leaves room for
        // 1,900 kinds. With 10 kinds, i = 25 gives ID 2025 under ParentID 105, a web service.
        const int id = 2000 + i;
        const bool desktop = i % 10 == 0;
        out << "<service ID='" << id << "' ServiceID='" << id << "' Name='" << U8("梁柱计算") << i << "' Level='3' ParentID='"
            << 100 + i % kinds << "' OrderNum='" << i << "'";
        if (desktop)
            out << " LocalPath='SOFTWARE\\Morlan\\App" << i << "' Version='4.2." << i % 100 << "'";
        else
            out << " BSAddress='http://127.0.0.1/apps/" << id << ".html'";
        out << " SimpleDesc='" << U8("按规范验算梁的承载力与挠度，计算在平台上完成。") << "' BSHelp='http://127.0.0.1/help/" << id
            << ".html' ShopUrl='http://127.0.0.1/shop'/>";
        out << "<appVersion ServiceID='" << id << "' LowestVersion='4.0' LastestVersion='4.2' VersionInfo=''";
        if (desktop) out << " UpdateURL='http://127.0.0.1/download/App" << i << "' LocalPath='SOFTWARE\\Morlan\\App" << i << "'";
        out << "/>";
    }
    return out.str();
}
