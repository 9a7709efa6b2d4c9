/*
 * Builds a window that sizes itself to its layout, and centres a window on a screen; content
 * belongs in the layout before centring, which measures it.
 */
#include "WindowPlacement.h"

#include "WindowKeys.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace ostrel {

std::unique_ptr<QWidget> makeFixedWindow(const QString& title, int margin) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                         Qt::WindowCloseButtonHint);
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    addWindowKeys(*window, [] { QCoreApplication::quit(); });
    return window;
}

void centreOnScreen(QWidget& window) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    // Must come before size() is read, so that the size is the layout's. A 400 by 300 window in an
    // available area of 1920 by 1040 at the origin lands at 760, 370.
    window.adjustSize();
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), screen->availableGeometry()));
}

} // namespace ostrel
