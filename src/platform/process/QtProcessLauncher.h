#pragma once

#include "process/ProcessLauncher.h"

#include <QObject>

namespace ostrel {

// Starts programs through QProcess, with no input. A child still running when the launcher goes away
// is ended with it.
class QtProcessLauncher final : public QObject, public ProcessLauncher {
    Q_OBJECT

public:
    explicit QtProcessLauncher(QObject* parent = nullptr);

    bool startDetached(const std::vector<std::string>& command) override;
    bool start(const std::vector<std::string>& command, std::function<void(const ProcessExit&)> exited) override;
};

} // namespace ostrel
