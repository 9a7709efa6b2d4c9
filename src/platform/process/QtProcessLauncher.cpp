#include "process/QtProcessLauncher.h"

#include "LogCategories.h"

#include <QDir>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace ostrel {
namespace {

// How long starting a child may take before it counts as failed: the time to execute the program.
constexpr int startTimeoutMs = 10'000;

// Sets the program and arguments; false for an empty command.
bool prepare(QProcess& process, const std::vector<std::string>& command) {
    if (command.empty() || command.front().empty()) return false;
    process.setProgram(QString::fromStdString(command.front()));
    QStringList arguments;
    for (auto it = command.begin() + 1; it != command.end(); ++it) arguments.push_back(QString::fromStdString(*it));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    return true;
}

} // namespace

QtProcessLauncher::QtProcessLauncher(QObject* parent) : QObject(parent) {}

bool QtProcessLauncher::startDetached(const std::vector<std::string>& command) {
    QProcess process;
    if (!prepare(process, command)) return false;
    process.setWorkingDirectory(QDir::homePath());
    const bool started = process.startDetached();
    if (!started) qCDebug(logMemory) << "could not start" << process.program();
    return started;
}

bool QtProcessLauncher::start(const std::vector<std::string>& command, std::function<void(const ProcessExit&)> exited) {
    auto* process = new QProcess(this);
    if (!prepare(*process, command)) {
        delete process;
        return false;
    }
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    // What the child says on its standard error is kept, up to the limit, to tell why it failed.
    auto errors = std::make_shared<std::string>();
    connect(process, &QProcess::readyReadStandardError, this, [process, errors] {
        const QByteArray more = process->readAllStandardError();
        const std::size_t room = ProcessExit::errorsLimit - errors->size();
        errors->append(more.constData(), std::min(room, static_cast<std::size_t>(more.size())));
    });
    connect(process, &QProcess::finished, this,
            [process, errors, exited = std::move(exited)](int status, QProcess::ExitStatus how) {
                process->deleteLater();
                exited(ProcessExit{status, how == QProcess::CrashExit, *errors});
            });
    process->start();
    if (!process->waitForStarted(startTimeoutMs)) {
        qCDebug(logMemory) << "could not start" << process->program() << process->errorString();
        delete process;
        return false;
    }
    return true;
}

} // namespace ostrel
