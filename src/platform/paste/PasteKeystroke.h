#pragma once

namespace ostrel {

// Sends the keystroke that pastes into the application in front.
class PasteKeystroke {
public:
    virtual ~PasteKeystroke() = default;
    virtual void send() = 0;
};

} // namespace ostrel
