#pragma once

#include <QString>

namespace ostrel {

// Tells the user something that went wrong where nothing of Ostrel is on screen: a desktop
// notification. Fire and forget: a desktop without a notification service shows nothing.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(const QString& summary, const QString& body) = 0;
};

} // namespace ostrel
