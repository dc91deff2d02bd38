#pragma once

#include "platform/platform.h"

namespace VornMsgSdk {

// Mutual exclusion, taken through CriticalScope only. No thread enters a section that it holds, and
// none waits for another thread or the network while it holds one.
class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSection(&m_cs); }
    virtual ~CriticalSection() { DeleteCriticalSection(&m_cs); }
    CriticalSection(const CriticalSection &) = delete;
    CriticalSection &operator=(const CriticalSection &) = delete;

private:
    friend class CriticalScope;
    CRITICAL_SECTION m_cs;
};

// Holds a section for its own lifetime. Over a null section it does nothing.
class CriticalScope {
public:
    explicit CriticalScope(CriticalSection *section) : m_section(section) {
        if (m_section) EnterCriticalSection(&m_section->m_cs);
    }
    virtual ~CriticalScope() {
        if (m_section) LeaveCriticalSection(&m_section->m_cs);
        m_section = nullptr;
    }
    CriticalScope(const CriticalScope &) = delete;
    CriticalScope &operator=(const CriticalScope &) = delete;

private:
    CriticalSection *m_section;
};

}  // namespace VornMsgSdk
