#pragma once

#include "xdg/Notifier.h"

#include <utility>
#include <vector>

namespace ostrel {

// Notifications for tests: records each one as (summary, body).
class FakeNotifier final : public Notifier {
public:
    std::vector<std::pair<QString, QString>> shown;

    void notify(const QString& summary, const QString& body) override { shown.emplace_back(summary, body); }
};

} // namespace ostrel
