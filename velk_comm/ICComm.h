#pragma once
// What a design application includes to use the compute bridge: the class, its one interface and
// the type library's ids, and the ProgIDs it is registered under.

#include "platform/Guid.h"
#include "platform/Types.h"
#include "platform/com/Unknown.h"

// {932900E8-B45E-4726-8BC4-523BB66CCDFD}
inline constexpr CLSID CLSID_CCommunication{
    0x932900E8, 0xB45E, 0x4726, {0x8B, 0xC4, 0x52, 0x3B, 0xB6, 0x6C, 0xCD, 0xFD}};
// {659778AD-0F10-4CFE-88BC-E032DBE5761E}
inline constexpr IID IID_ICComm{0x659778AD, 0x0F10, 0x4CFE, {0x88, 0xBC, 0xE0, 0x32, 0xDB, 0xE5, 0x76, 0x1E}};
// {000B4473-D737-4B01-97D4-9D7B5DAAADE8}
inline constexpr GUID LIBID_VELKCOMMLib{0x000B4473, 0xD737, 0x4B01, {0x97, 0xD4, 0x9D, 0x7B, 0x5D, 0xAA, 0xAD, 0xE8}};

inline constexpr const char* VELKCOMM_PROGID = "VelkComm.CCommunication.1";
inline constexpr const char* VELKCOMM_PROGID_INDEPENDENT = "VelkComm.CCommunication";

// Every method answers S_OK when the hall answered (the platform's verdict is then in
// *pErrorCode, 0 = carried out, with its text in pErrorInfo) and S_FALSE when the bridge or the
// pipe failed (*pErrorCode 12001 to 12008). pErrorInfo is a buffer of at least 512 bytes and
// receives a NUL-terminated GBK text.
struct ICComm : IUnknown {
    // Reserves the calculation context iGlobalID on the platform.
    virtual HRESULT ApplyResource(int iGlobalID, int iThreadNum, int* pErrorCode, char* pErrorInfo) = 0;
    // Runs function iFuncID on iInLength (4 to 61,440) bytes of pInArray. *pOutLength holds the
    // capacity of pOutArray on entry and the number of output bytes on return.
    virtual HRESULT Compute(int iGlobalID, int iFuncID, char* pInArray, int iInLength, char* pOutArray,
                            int* pOutLength, int* pErrorCode, char* pErrorInfo) = 0;
    // Ends the calculation context.
    virtual HRESULT ReleaseResource(int iGlobalID, int* pErrorCode, char* pErrorInfo) = 0;
    // ApplyResource (one thread), Compute and ReleaseResource in one call; S_OK only when all
    // three ended with code 0.
    virtual HRESULT DirectCompute(int iGlobalID, int iFuncID, char* pInArray, int iInLength, char* pOutArray,
                                  int* pOutLength, int* pErrorCode, char* pErrorInfo) = 0;

protected:
    ~ICComm() = default;
};
