// The message box seam: windows show messages through it, tests record them.
#pragma once

#include "platform/message.h"

namespace quorvel {

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows the message and returns when the user has closed it.
    virtual void Show(const Message& message) = 0;
};

} // namespace quorvel
