/*
 * Makes fixed-size windows and works out where windows go on a screen. fittedSize() and
 * movedWithin() are plain arithmetic on sizes and rectangles; the other functions feed on what Qt
 * reports about a window, whose frame may still measure as zero.
 */
#include "window/WindowPlacement.h"

#include "window/WindowKeys.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {
namespace {

// What window managers' title bars and borders usually take, until the window's own is known.
constexpr int usualFrame = 40;

} // namespace

std::unique_ptr<QWidget> makeFixedWindow(const QString& title, int margin) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                         Qt::WindowCloseButtonHint);
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(margin, margin, margin, margin);
    // The layout holds the window at its size hint, so the window resizes itself when its content
    // changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    addWindowKeys(*window, [] { QCoreApplication::quit(); });
    return window;
}

QScreen& screenUnderPointer() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen != nullptr ? *screen : *QGuiApplication::primaryScreen();
}

int frameHeight(const QWidget& window) {
    const int measured = window.frameGeometry().height() - window.geometry().height();
    return measured > 0 ? measured : usualFrame;
}

QSize fittedSize(QSize content, const QRect& available, int frame, int scrollBar) {
    // With 1000 available, a frame of 40 and content of 800 × 1200, the room is 960; a 15 wide
    // scroll bar then gives 815 × 960.
    const int room = std::max(available.height() - frame, 1);
    if (content.height() <= room) return content;
    return {content.width() + scrollBar, room};
}

bool frameIsKnown(const QWidget& window) { return window.frameGeometry().height() > window.geometry().height(); }

QRect movedWithin(const QRect& frame, const QRect& area) {
    QRect moved = frame;
    // Left and top come last so that they win when the frame is too large: in an area from 0 to
    // 99, a frame 150 wide at 20 first moves to -50, then back to 0.
    if (moved.right() > area.right()) moved.moveRight(area.right());
    if (moved.bottom() > area.bottom()) moved.moveBottom(area.bottom());
    if (moved.left() < area.left()) moved.moveLeft(area.left());
    if (moved.top() < area.top()) moved.moveTop(area.top());
    return moved;
}

void keepWithin(QWidget& window, QSize size, const QRect& area) {
    // `size` may differ from the present geometry, so the frame's own extra width and height are
    // added to it.
    const QRect frame(window.frameGeometry().topLeft(), size + window.frameGeometry().size() - window.geometry().size());
    const QRect moved = movedWithin(frame, area);
    // A window's position is its frame's.
    if (moved != frame) window.move(moved.topLeft());
}

void centreOnScreen(QWidget& window) {
    // Without a main screen, screenUnderPointer() would have nothing to return a reference to.
    if (QGuiApplication::primaryScreen() == nullptr) return;
    window.adjustSize();
    const int titleBar = window.geometry().top() - window.frameGeometry().top();
    const QRect framed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                             window.size() + QSize(0, std::max(titleBar, 0)),
                                             screenUnderPointer().availableGeometry());
    // setGeometry() places the area inside the frame, so the title bar's height is added back to
    // the top.
    window.setGeometry(QRect(framed.topLeft() + QPoint(0, std::max(titleBar, 0)), window.size()));
}

} // namespace ostrel
