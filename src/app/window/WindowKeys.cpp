/*
 * Binds the keys as shortcuts that are children of the window, so they go when it does.
 */
#include "window/WindowKeys.h"

#include <QKeySequence>
#include <QShortcut>

#include <utility>

namespace ostrel {

void addWindowKeys(QWidget& window, std::function<void()> quit) {
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)}) {
        QObject::connect(new QShortcut(keys, &window), &QShortcut::activated, &window, [&window] { window.close(); });
    }
    QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &window), &QShortcut::activated, &window,
                     [quit = std::move(quit)] {
                         // Calling an empty std::function would throw, so without `quit` the key
                         // does nothing.
                         if (quit) quit();
                     });
}

} // namespace ostrel
