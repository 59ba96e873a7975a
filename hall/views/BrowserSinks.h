#pragma once
// Callbacks of the web views to their owners. No base interface; the view ignores the results.

#include "platform/Types.h"

struct IDocumentCompleteSink {
    // The page of the main frame has loaded.
    virtual bool OnDocumentComplete() = 0;

protected:
    ~IDocumentCompleteSink() = default;
};

struct ICommandStateChangeSink {
    // nCommand: 1 forward, 2 back (the browser's command-state codes).
    virtual bool OnCommandStateChange(long nCommand, BOOL bEnable) = 0;

protected:
    ~ICommandStateChangeSink() = default;
};
