/*
 * Forwards show and hide requests to a single popup held by value, which therefore dies with this
 * object.
 */
#pragma once
// Owner of the one wait popup.

#include "hall/program/DlgStatus.h"

class CGlobalAttemper {
public:
    CGlobalAttemper() = default;
    virtual ~CGlobalAttemper() = default;

    bool ShowStatus(const char* text, QObject* owner) { return m_DlgStatus.ShowStatus(text, owner); }
    bool HideStatus(QObject* owner) { return m_DlgStatus.HideStatus(owner); }

    CDlgStatus m_DlgStatus;
};
