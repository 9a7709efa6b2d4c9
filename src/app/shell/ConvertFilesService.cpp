/*
 * Receives file lists and panel requests from the session bus and passes them to handlers that may
 * be set later; it also holds the client calls that reach a running instance. A call to
 * convertFiles goes through receive(), which checks the list with refusal(), then either parks it
 * in waiting_ or gives it to handler_. Setting a handler delivers what was parked.
 */
#include "shell/ConvertFilesService.h"

#include "converter/ConverterModel.h"
#include "converter/ConverterTexts.h"
#include "xdg/SingleInstance.h"

#include <QDBusMessage>

#include <utility>

namespace ostrel {

namespace {

// Long enough for a busy instance to answer; the call only queues the files.
constexpr int forwardTimeoutMs = 10'000;

bool isLocalFileURL(const QUrl& url) {
    if (!url.isValid() || url.scheme() != QStringLiteral("file")) return false;
    if (!url.host().isEmpty() && url.host() != QStringLiteral("localhost")) return false;
    if (url.hasQuery() || url.hasFragment()) return false;
    return url.path().startsWith(QLatin1Char('/'));
}

} // namespace

ConvertFilesService::ConvertFilesService(QObject* parent) : QObject(parent) {}

bool ConvertFilesService::registerOn(QDBusConnection bus) {
    return bus.isConnected() &&
           bus.registerObject(QString::fromLatin1(objectPath), QString::fromLatin1(interfaceName), this,
                              QDBusConnection::ExportScriptableSlots);
}

void ConvertFilesService::setHandler(Handler handler) {
    handler_ = std::move(handler);
    if (!handler_ || waiting_.isEmpty()) return;
    // Emptied before the handler runs, so the parked files are delivered once even if the handler
    // leads back here.
    const QList<QUrl> files = std::exchange(waiting_, {});
    // The calls that brought these files have already returned without an error, so a refusal is
    // logged instead.
    if (const auto why = handler_(files)) qWarning("ostrel: %s", qPrintable(*why));
}

void ConvertFilesService::setOpenStatusPanel(std::function<void()> open) {
    openStatusPanel_ = std::move(open);
    if (openStatusPanel_ && std::exchange(openingWaits_, false)) openStatusPanel_();
}

// The early request is kept as a flag, not a count: several made before the opener is set open the
// panel once.
void ConvertFilesService::openStatusPanel() {
    if (openStatusPanel_) openStatusPanel_();
    else openingWaits_ = true;
}

// On a refusal `files` may already hold the URLs before the bad one, so use it only when nothing
// is returned.
std::optional<QString> ConvertFilesService::refusal(const QStringList& uris, QList<QUrl>& files) {
    files.clear();
    if (static_cast<std::size_t>(uris.size()) > ConverterModel::maxFilesPerPick) {
        return QString::fromStdString(ConverterTexts::tooManyFilesMessage(ConverterModel::maxFilesPerPick));
    }
    for (const QString& uri : uris) {
        const QUrl url(uri, QUrl::StrictMode);
        if (!isLocalFileURL(url)) return QStringLiteral("Only files on this computer can be converted, not \"%1\".").arg(uri);
        files.append(url);
    }
    return std::nullopt;
}

std::optional<std::pair<ConvertFilesService::Refusal, QString>> ConvertFilesService::receive(const QStringList& uris) {
    QList<QUrl> files;
    if (auto why = refusal(uris, files)) return std::pair(Refusal::invalid, *why);
    if (files.isEmpty()) return std::nullopt;
    if (!handler_) {
        waiting_.append(files);
        return std::nullopt;
    }
    if (auto why = handler_(files)) return std::pair(Refusal::busy, *why);
    return std::nullopt;
}

void ConvertFilesService::convertFiles(const QStringList& uris) {
    const auto why = receive(uris);
    // sendErrorReply needs the message being answered, which exists only during a call from the
    // bus.
    if (!why || !calledFromDBus()) return;
    sendErrorReply(why->first == Refusal::invalid ? QDBusError::InvalidArgs : QDBusError::Failed, why->second);
}

namespace {

std::optional<QString> callRunningInstance(QDBusConnection& bus, const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(SingleInstance::serviceName), QString::fromLatin1(ConvertFilesService::objectPath),
        QString::fromLatin1(ConvertFilesService::interfaceName), method);
    call.setArguments(arguments);
    // Blocks the caller until the reply; running out of time also comes back as an error message.
    const QDBusMessage reply = bus.call(call, QDBus::Block, forwardTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) return reply.errorMessage();
    return std::nullopt;
}

} // namespace

std::optional<QString> forwardFilesToRunningInstance(QDBusConnection bus, const QStringList& uris) {
    // The braces wrap the whole list as one argument, matching the single parameter of
    // convertFiles.
    return callRunningInstance(bus, QStringLiteral("convertFiles"), {uris});
}

std::optional<QString> openRunningInstancesStatusPanel(QDBusConnection bus) {
    return callRunningInstance(bus, QStringLiteral("openStatusPanel"), {});
}

} // namespace ostrel
