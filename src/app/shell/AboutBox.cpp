/*
 * Builds the about dialog and keeps at most one of them open through show(). make() assembles the
 * widgets and hands the dialog to its caller; show() takes that dialog over, lets Qt delete it on
 * close and reuses it while it exists.
 */
#include "shell/AboutBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ostrel::AboutBox {

std::unique_ptr<QDialog> make() {
    auto box = std::make_unique<QDialog>();
    const QString title = QStringLiteral("About Ostrel");
    box->setWindowTitle(title);
    box->setObjectName(QStringLiteral("aboutOstrel"));

    auto* icon = new QLabel(box.get());
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    // With no version set the text would be "Ostrel "; trimmed() drops the trailing space.
    auto* name = new QLabel(QStringLiteral("Ostrel %1").arg(QCoreApplication::applicationVersion()).trimmed(), box.get());
    name->setObjectName(QStringLiteral("name"));
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    name->setFont(bold);
    auto* about = new QLabel(QString::fromUtf8(description), box.get());
    about->setObjectName(QStringLiteral("description"));
    about->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, box.get());
    // A Close button has the reject role, so its click arrives as rejected; accepted would not
    // fire.
    QObject::connect(buttons, &QDialogButtonBox::rejected, box.get(), &QDialog::reject);

    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(about);
    texts->addStretch();
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(icon);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(box.get());
    layout->addLayout(row);
    layout->addWidget(buttons);
    // The window manager writes the title in a bold font of its own with its buttons beside it, and
    // shortens a title that has no room: room for it twice over.
    box->setMinimumWidth(std::max(360, 2 * QFontMetrics(bold).horizontalAdvance(title) + 120));
    return box;
}

void show() {
    // Becomes null by itself when the dialog is deleted, so the next call builds a new one.
    static QPointer<QDialog> open;
    if (!open) {
        // release() gives up ownership because WA_DeleteOnClose makes Qt delete the dialog; a
        // unique_ptr still holding it would delete it a second time.
        open = make().release();
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    open->raise();
    open->activateWindow();
}

} // namespace ostrel::AboutBox
