// What an action ends in: the one message to show and the files it wrote.
#pragma once

#include <string>
#include <vector>

#include "platform/message.h"

namespace quorvel {

struct Outcome {
    Message message;
    std::vector<std::string> written; // output file names, without folder, in the order written

    bool saved() const { return message.title == kTitleDone; }
};

inline Outcome Refusal(std::string text, const char* title = kTitleNotSaved,
                       MessageIcon icon = MessageIcon::Exclamation) {
    return Outcome{Message{std::move(text), title, icon}, {}};
}

} // namespace quorvel
