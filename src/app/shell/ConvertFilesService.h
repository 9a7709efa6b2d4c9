#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace ostrel {

// The program's "Open With" entry on the session bus: the object /org/ostrel/Ostrel with the interface
// org.ostrel.Ostrel, whose method convertFiles(as uris) hands local files to the converter. A call
// holding anything but file URIs of this machine, or more files than the converter takes at a time,
// is refused whole with org.freedesktop.DBus.Error.InvalidArgs, so nothing else ever reaches the
// converter; files the handler does not take (the converter is busy) are refused with
// org.freedesktop.DBus.Error.Failed and its reason. A second launch with files calls it on the running
// instance. Its method openStatusPanel() opens the status panel, as a second launch without files
// asks. Files, or a request to open the panel, that arrive before the handlers are set wait for them.
// Main thread only.
class ConvertFilesService final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.ostrel.Ostrel")

public:
    static constexpr const char* objectPath = "/org/ostrel/Ostrel";
    static constexpr const char* interfaceName = "org.ostrel.Ostrel";

    // Takes the files, or says why it does not.
    using Handler = std::function<std::optional<QString>(const QList<QUrl>& files)>;


    explicit ConvertFilesService(QObject* parent = nullptr);

    // Puts the object on `bus`; false when the bus refuses it (or there is no bus).
    bool registerOn(QDBusConnection bus);

    void setHandler(Handler handler);
    // What openStatusPanel() does.
    void setOpenStatusPanel(std::function<void()> open);

    enum class Refusal { invalid, busy };

    // Hands `uris` to the handler when every one is a file URI of this machine and they are not too
    // many (an empty list hands nothing); otherwise returns why they were refused and hands nothing.
    // What the handler says against them is returned as the refusal of a busy converter.
    std::optional<std::pair<Refusal, QString>> receive(const QStringList& uris);

    // The file URLs of `uris`, or why they cannot be taken: one is not a local file URI, or there are
    // more than the converter takes at a time.
    static std::optional<QString> refusal(const QStringList& uris, QList<QUrl>& files);

public slots:
    Q_SCRIPTABLE void convertFiles(const QStringList& uris);
    Q_SCRIPTABLE void openStatusPanel();

private:
    Handler handler_;
    QList<QUrl> waiting_;
    std::function<void()> openStatusPanel_;
    bool openingWaits_ = false;
};

// Calls convertFiles on the instance that holds the name on `bus`; returns the error when the call
// fails or is refused.
std::optional<QString> forwardFilesToRunningInstance(QDBusConnection bus, const QStringList& uris);

// Calls openStatusPanel on the instance that holds the name on `bus`; returns the error when the call
// fails.
std::optional<QString> openRunningInstancesStatusPanel(QDBusConnection bus);

} // namespace ostrel
