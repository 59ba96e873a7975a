#pragma once
// GUIDs with the registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include "platform/Types.h"

#include <compare>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];

    friend bool operator==(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

static_assert(sizeof(GUID) == 16);

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Upper-case text in braces, as the registry keeps class ids.
std::string GuidToString(const GUID& guid);
// Accepts the text with or without braces, in either case; nothing else.
std::optional<GUID> GuidFromString(std::string_view text);
// A new random (version 4) id.
GUID GuidCreate();
