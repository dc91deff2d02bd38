#pragma once

namespace support {

// While this lives, one allocation by operator new or cJSON fails: the one after `skipped` others.
// A test sweeps `skipped` upwards from 0 until the fault is no longer reached.
class AllocationFault {
public:
    enum Where { ThisThread, OtherThreads };

    AllocationFault(Where where, int skipped);
    ~AllocationFault();

    static bool reached();
    // Takes the calling thread out of OtherThreads; for a test's helper threads.
    static void spareThisThread();
};

}  // namespace support
