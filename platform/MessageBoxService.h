#pragma once

#include <string>

namespace tolm {

enum class BoxKind { Information, Error, Plain };
enum class BoxButtons { Ok, CancelIgnore };
enum class BoxAnswer { Ok, Cancel, Ignore };

// The modal message box. A plain box has no icon and carries the application title as caption.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;

    // Shows the box and returns once it has been answered. Backends that own widgets must be
    // called on the main thread; workers hand the call over first.
    virtual BoxAnswer show(BoxKind kind, const std::string& text, BoxButtons buttons) = 0;
};

} // namespace tolm
