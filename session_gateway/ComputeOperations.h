#pragma once
// The calculation requests of the hall's pipe: reserve a context on the platform (prepareRun),
// run one function on it (run), release it (finishRun). Each tries its service operation up to
// five times on the binding's current endpoint and fills the response record.

#include "common/ComputeRecords.h"

#include <functional>

inline constexpr int COMPUTE_TRIES = 5;
inline constexpr int PREPARE_RUN_WAIT_MS = 1000;
inline constexpr int SGW_PREPARE_RUN_FAILED = 11051;
inline constexpr int SGW_RUN_FAILED = 11052;
inline constexpr int SGW_FINISH_RUN_FAILED = 11053;
// A compute record whose input length lies outside its data area.
inline constexpr int SGW_BAD_COMPUTE_RECORD = 12101;

// True when the platform carried the request out; otherwise iErrorCode and szErrorInfo say why.
// The response must have been zeroed.
bool HandlePrepareRun(const ComputeRequest& request, ComputeResponse& response);
bool HandleRun(const ComputeRequest& request, ComputeResponse& response);
bool HandleFinishRun(const ComputeRequest& request, ComputeResponse& response);

// The pause of HandlePrepareRun after a failed try (milliseconds); sleeps unless replaced.
// Runs without the library lock. An empty function restores the sleep.
void SetComputeRetryWait(std::function<void(int milliseconds)> wait);
