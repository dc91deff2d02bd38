#pragma once

namespace support {

// While this lives, the library's look-up of ADDRESS hangs, like one that a name server never
// answers. Then it fails.
class HeldLookup {
public:
    static constexpr const char *ADDRESS = "held.invalid";

    explicit HeldLookup(void *library);
    ~HeldLookup();
};

}  // namespace support
