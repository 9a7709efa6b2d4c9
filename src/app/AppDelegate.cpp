#include "AppDelegate.h"

#include "HistoryCaptureRules.h"
#include "base/Date.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>

namespace ostrel {

namespace {

void messageBox(const QString& message, const QString& informative) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ostrel"), message, QMessageBox::Ok);
    box.setInformativeText(informative);
    box.exec();
}

} // namespace

AppDelegate::AppDelegate(Preferences& preferences, Platform platform, std::filesystem::path dataFolder,
                         QObject* parent)
    : QObject(parent),
      showAlert(messageBox),
      terminate([] { QCoreApplication::exit(1); }),
      preferences_(preferences),
      dataFolder_(std::move(dataFolder)),
      monitor_(platform.pasteboard, platform.workspace, std::move(platform.plainText), this) {}

void AppDelegate::applicationDidFinishLaunching() {
    if (store_) return;
    const std::filesystem::path folder = dataFolder_;
    store_ = std::make_unique<ClipStoreActor>([folder] { return std::make_unique<ClipStore>(folder); });
    store_->opened(this, [this](StoreResult<void> result) {
        if (result) {
            didOpenStore();
            return;
        }
        const QString message = QStringLiteral("Ostrel could not open its history");
        const QString informative = QString::fromStdString(result.error().description);
        std::fprintf(stderr, "ostrel: %s: %s\n", qPrintable(message), qPrintable(informative));
        showAlert(message, informative);
        terminate();
    });
}

void AppDelegate::didOpenStore() {
    // The history model and panel, the settings and welcome windows and the open triggers are built
    // here, before capture starts; the main menu, the status item, the file-conversion service, the
    // watch on the preferences and the hourly maintenance follow it.
    startCapture();
    emit launched();
}

void AppDelegate::startCapture() {
    Preferences& preferences = preferences_;
    monitor_.rules = [&preferences] { return historyCaptureRules(preferences); };
    monitor_.isPaused = [&preferences] { return preferences.isPaused(); };
    monitor_.onCapture = [this](const ClipSnapshot& snapshot, const std::optional<SourceApp>& source) {
        save(snapshot, source);
    };
    monitor_.start();
}

void AppDelegate::save(const ClipSnapshot& snapshot, const std::optional<SourceApp>& source) {
    // The result is not needed: the history panel reloads when it next opens.
    store_->insert(snapshot, source, now(), this, {});
}

} // namespace ostrel
