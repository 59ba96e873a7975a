/*
 * Turns each compute request into at most COMPUTE_TRIES stub calls. A handler packs its call into
 * a closure, OneTry runs that closure once while holding a turn and the library lock, and
 * ReadOutcome sorts the answer into carried, refused or failed. Tries ends at once on the first
 * two and repeats only on failure. Turn and lock are both given up between tries, so logins,
 * heartbeats and other compute threads can get in before the next one.
 */
#include "session_gateway/ComputeOperations.h"

#include "session_gateway/AnswerReading.h"
#include "session_gateway/ComputeTurns.h"
#include "session_gateway/ErrorText.h"
#include "session_gateway/SessionGatewayState.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace SessionSoap;

namespace {

// Guards g_wait, which one thread may replace while another is about to pause.
std::mutex g_waitLock;
std::function<void(int)> g_wait;

CComputeTurns g_computeTurns;

// A compute try's place in line for the library lock, for its scope.
class TurnInLine {
public:
    // The destructor hands the turn on, so an early return or an exception in a try cannot leave
    // the line stuck.
    TurnInLine() { g_computeTurns.Wait(); }
    ~TurnInLine() { g_computeTurns.Done(); }
    TurnInLine(const TurnInLine&) = delete;
    TurnInLine& operator=(const TurnInLine&) = delete;
};

// Copies the function out first, so that the pause itself runs without g_waitLock and
// SetComputeRetryWait is not held up by it.
void Wait(int milliseconds) {
    std::function<void(int)> wait;
    {
        std::lock_guard<std::mutex> lock(g_waitLock);
        wait = g_wait;
    }
    if (wait)
        wait(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A text longer than szErrorInfo is cut to fit and still ends with a null byte.
void SetError(ComputeResponse& response, int code) {
    response.iErrorCode = code;
    std::snprintf(response.szErrorInfo, sizeof response.szErrorInfo, "%s", GetErrorText(code));
}

// What one try found.
enum class Try { Failed, Carried, Refused };

// Runs one try under the library lock, taken in turn with the other compute tries: `call` makes
// the stub call on the context and reads the answer; the context's data is released before the
// lock is.
template <class Call>
Try OneTry(Call call) {
    // The turn must come before the lock: the other way round, the lock would decide who goes
    // first. Destruction runs in reverse, so the lock is free again before the next thread in line
    // is woken.
    TurnInLine turn;
    CriticalSectionLock lock(g_csSessionLock);
    // Read under the lock because shutdown deletes the binding under the same lock. A missing
    // context counts as a failed try and is repeated like one.
    struct soap* soap = g_pServiceBinding ? g_pServiceBinding->soap : nullptr;
    if (!soap)
        return Try::Failed;
    Try result = call(soap, g_pServiceBinding->endpoint);
    ReleaseContextData(soap);
    return result;
}

// The outcome of a session-type answer; the code of a refusal goes into the response.
template <class Outcome, class Success>
Try ReadOutcome(const Outcome* outcome, Success success, const std::string* infoContent, int fallback,
                ComputeResponse& response) {
    // A missing outcome is a failure and leads to another try, while an outcome other than success
    // is a final refusal. The template serves both the ns3 and the ns6 outcome types, whose enums
    // are distinct.
    if (!outcome)
        return Try::Failed;
    if (outcome->infoInvokeResult == success)
        return Try::Carried;
    int code = 0;
    // A refused run whose text yields no usable code is reported as 11052, the fallback HandleRun
    // passes in.
    SetError(response, ReadPlatformCode(infoContent, &code) ? code : fallback);
    return Try::Refused;
}

// With waitAfterFailure the pause follows each failed try, the fifth included: five failures of
// prepareRun take 5 x 1000 ms on top of the calls before 11051 is set.
template <class Attempt>
bool Tries(Attempt attempt, int failedCode, bool waitAfterFailure, ComputeResponse& response) {
    response.iErrorCode = 0;
    for (int i = 0; i < COMPUTE_TRIES; ++i) {
        switch (attempt()) {
            case Try::Carried:
                return true;
            case Try::Refused:
                return false;  // the platform answered: no second try
            case Try::Failed:
                break;
        }
        if (waitAfterFailure)
            Wait(PREPARE_RUN_WAIT_MS);
    }
    SetError(response, failedCode);
    return false;
}

}  // namespace

// Takes effect from the next pause; one already running keeps the copy it took.
void SetComputeRetryWait(std::function<void(int)> wait) {
    std::lock_guard<std::mutex> lock(g_waitLock);
    g_wait = std::move(wait);
}

bool HandlePrepareRun(const ComputeRequest& request, ComputeResponse& response) {
    auto attempt = [&] {
        return OneTry([&](struct soap* soap, const char* endpoint) {
            ns1__prepareRun call;
            call.globalAssignedId = request.iGlobalID;
            call.threadNum = request.iThreadNum;
            // Set anew in each try and under the lock, so a login or heartbeat that ran between
            // two tries is reflected in what the next try sends.
            call.usi = g_pUserStateInfo;
            ns1__prepareRunResponse answer;
            if (soap_call___ns1__prepareRun(soap, endpoint, &call, &answer) != SOAP_OK)
                return Try::Failed;
            // infoContent is a plain member in this answer type, so its address may be formed only
            // when the outcome is there.
            const auto* outcome = answer.return_;
            return ReadOutcome(outcome, ns3__InfoInvokeResultDefine__success, outcome ? &outcome->infoContent : nullptr,
                               SGW_PREPARE_RUN_FAILED, response);
        });
    };
    return Tries(attempt, SGW_PREPARE_RUN_FAILED, true, response);
}

// The lengths are checked once, before the first try: an input length of -1 or MAX_COMPUTE_DATA +
// 1 gives 12101 without taking a turn or calling the platform.
bool HandleRun(const ComputeRequest& request, ComputeResponse& response) {
    response.iErrorCode = 0;
    response.iOutLength = 0;
    // The record comes from another process: never read past its data area.
    if (request.iInLength < 0 || request.iInLength > MAX_COMPUTE_DATA) {
        SetError(response, SGW_BAD_COMPUTE_RECORD);
        return false;
    }
    // Never hand back more than the caller can hold nor than the data area holds.
    int capacity = request.iOutCapacity < 0 ? 0 : request.iOutCapacity;
    // This value bounds only the local copy of the output; a negative capacity has become 0 by
    // now.
    if (capacity > MAX_COMPUTE_DATA)
        capacity = MAX_COMPUTE_DATA;

    auto attempt = [&] {
        return OneTry([&](struct soap* soap, const char* endpoint) {
            xsd__base64Binary content;
            // Points straight at the request's data instead of copying it. That works because the
            // call finishes before this function returns; the cast is there because the field is
            // not const.
            content.__ptr = reinterpret_cast<unsigned char*>(const_cast<char*>(request.InArray));
            content.__size = request.iInLength;
            content.id = content.type = content.options = nullptr;
            content.soap = nullptr;
            ns6__ArrayDefine array;
            array.byteArrayLength = request.iInLength;
            array.rtByteArrayContent = &content;
            ns6__InputParameterDefine input;
            input.inputByteArray = &array;
            ns1__run call;
            call.usi = g_pUserStateInfo;
            call.in = &input;
            call.outputLength = request.iOutCapacity;
            call.globalAssignedId = request.iGlobalID;
            call.funcId = request.iFuncID;
            ns1__runResponse answer;
            // A lost answer also counts as failed, so the platform may receive the same run more
            // than once.
            if (soap_call___ns1__run(soap, endpoint, &call, &answer) != SOAP_OK || !answer.return_)
                return Try::Failed;
            const auto* outcome = answer.return_->serverLevelInvokeInfoDefine;
            Try result = ReadOutcome(outcome, ns6__InfoInvokeResultDefine__success,
                                     outcome ? outcome->infoContent : nullptr, SGW_RUN_FAILED, response);
            // The output must be copied here, inside the try: the answer points into context data
            // that OneTry releases as soon as this closure returns.
            if (result == Try::Carried)
                response.iOutLength = CopyRunOutput(answer.return_, response.OutArray, capacity);
            return result;
        });
    };
    // No pause here: a failed run goes straight to the back of the line for its next try.
    return Tries(attempt, SGW_RUN_FAILED, false, response);
}

// Identifies the reservation by iGlobalID alone, the same number that prepareRun and run send as
// globalAssignedId.
bool HandleFinishRun(const ComputeRequest& request, ComputeResponse& response) {
    auto attempt = [&] {
        return OneTry([&](struct soap* soap, const char* endpoint) {
            ns1__finishRun call;
            call.usi = g_pUserStateInfo;
            call.globalAssignedId = request.iGlobalID;
            ns1__finishRunResponse answer;
            if (soap_call___ns1__finishRun(soap, endpoint, &call, &answer) != SOAP_OK)
                return Try::Failed;
            const auto* outcome = answer.return_;
            return ReadOutcome(outcome, ns3__InfoInvokeResultDefine__success, outcome ? &outcome->infoContent : nullptr,
                               SGW_FINISH_RUN_FAILED, response);
        });
    };
    return Tries(attempt, SGW_FINISH_RUN_FAILED, false, response);
}
