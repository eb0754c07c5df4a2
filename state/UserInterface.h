// What the load and the save need from the window side: the busy pointer and a message.
#pragma once

#include <string>

namespace kelvane {

enum class MessageIcon { Warning };

struct Message {
    std::string title;
    std::string text;  // lines separated by CR LF
    MessageIcon icon = MessageIcon::Warning;
};

class UserInterface {
  public:
    virtual ~UserInterface() = default;
    virtual void SetBusy(bool busy) = 0;
    // Modal: returns when the user has dismissed it (one OK button).
    virtual void ShowMessage(const Message& message) = 0;
};

}  // namespace kelvane
