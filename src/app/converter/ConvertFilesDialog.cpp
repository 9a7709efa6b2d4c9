/*
 * Sets up a file dialog, opens it without waiting and returns it while the user is still choosing.
 */
#include "converter/ConvertFilesDialog.h"

#include <QDir>
#include <QFileDialog>

namespace ostrel {

QFileDialog* presentConvertFilesDialog(QWidget* parent, const QString& folder,
                                       std::function<void(const QList<QUrl>&)> done) {
    auto* dialog = new QFileDialog(parent, QString(), folder.isEmpty() ? QDir::homePath() : folder);
    dialog->setObjectName(QStringLiteral("convertFilesDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Choose files to convert"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    // The lambda owns the callback and lives with the connection, which ends with the dialog; the
    // dialog is also its context, so the captured pointer is valid whenever it runs.
    QObject::connect(dialog, &QFileDialog::accepted, dialog, [dialog, done = std::move(done)] {
        const QList<QUrl> urls = dialog->selectedUrls();
        if (!urls.isEmpty()) done(urls);
    });
    dialog->open();
    return dialog;
}

} // namespace ostrel
