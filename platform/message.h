// A message for the user: what a message box shows. Actions return one; windows show it.
#pragma once

#include <string>

namespace quorvel {

enum class MessageIcon { Information, Exclamation, Error };

struct Message {
    std::string text;  // may hold "\r\n" line breaks
    std::string title; // empty: the program's own title
    MessageIcon icon = MessageIcon::Information;

    bool operator==(const Message&) const = default;
};

// The titles in use.
inline constexpr const char* kTitleDone = "Done";
inline constexpr const char* kTitleNotSaved = "File Not Saved";
inline constexpr const char* kTitleNote = "note";
inline constexpr const char* kTitleReadError = "Source read error";

} // namespace quorvel
