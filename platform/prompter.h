// The message box seam: windows show messages and ask questions through it, tests record them
// and answer from a script.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/message.h"

namespace quorvel {

// A message with a choice of buttons.
struct Question {
    Message message;
    std::vector<std::string> buttons; // captions, "&" before an access key
    std::size_t defaultButton = 0;    // what Enter chooses
    std::size_t escapeButton = 0;     // what Esc and closing the box choose

    bool operator==(const Question&) const = default;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows the message and returns when the user has closed it.
    virtual void Show(const Message& message) = 0;
    // Shows the question and returns the index of the button the user chose.
    virtual std::size_t Ask(const Question& question) = 0;
};

} // namespace quorvel
