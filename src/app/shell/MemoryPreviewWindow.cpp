/*
 * Wraps a widget made elsewhere in a bare top-level window, fits the window to it, shows it and
 * hands it to the caller.
 */
#include "shell/MemoryPreviewWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace ostrel {

std::unique_ptr<QWidget> makeMemoryPreviewWindow(std::unique_ptr<QWidget> content) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setObjectName(QStringLiteral("memoryPreviewWindow"));
    window->setWindowTitle(QStringLiteral("Ostrel Memory"));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content.release());
    // The size must be settled here, since the centring below works from window->size().
    window->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                                screen->availableGeometry()));
    }
    window->show();
    return window;
}

} // namespace ostrel
