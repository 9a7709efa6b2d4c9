#pragma once

#include "welcome/WelcomeFlow.h"

#include <QObject>

#include <functional>

namespace ostrel {

// The welcome window's step, as its view reads it. Main thread only.
class WelcomeModel final : public QObject {
    Q_OBJECT

public:
    explicit WelcomeModel(QObject* parent = nullptr) : QObject(parent) {}

    const WelcomeFlow& flow() const { return flow_; }

    // A whole new flow: observers hear of it only when it differs from the one held.
    void setFlow(const WelcomeFlow& flow);

    // One of the flow's operations on the flow held: observers always hear of it, changed or not.
    void update(const std::function<void(WelcomeFlow&)>& operation);

signals:
    void changed();

private:
    WelcomeFlow flow_{false};
};

} // namespace ostrel
