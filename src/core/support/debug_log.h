#pragma once

namespace VornMsgSdk {

// Marks the places worth tracing, in printf's manner, and does nothing: the streams belong to the
// host, and the texts carry its registration data.
inline void debugLog(const char * /*format*/, ...) {}

}  // namespace VornMsgSdk
