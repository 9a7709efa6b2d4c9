/*
 * Watches another widget's events through an event filter, so that widget needs no drop code of
 * its own. Drags and drops are answered here and go no further; other events pass on as usual. The
 * same test for local files decides both whether a drag is accepted and what a drop delivers.
 */
#include "shell/StatusItemDropTarget.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <utility>

namespace ostrel {

StatusItemDropTarget::StatusItemDropTarget(QWidget& window, Enter onEnter, Drop onDrop)
    : window_(&window), onEnter_(std::move(onEnter)), onDrop_(std::move(onDrop)) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

StatusItemDropTarget::~StatusItemDropTarget() {
    // Null when the window was destroyed first.
    if (window_) window_->removeEventFilter(this);
}

QList<QUrl> StatusItemDropTarget::fileURLs(const QMimeData* data) {
    QList<QUrl> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) files.append(url);
    }
    return files;
}

bool StatusItemDropTarget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (fileURLs(drag->mimeData()).isEmpty()) {
            drag->ignore();
            return true;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        // Moves need an answer too, but the callback runs once per entry.
        if (event->type() == QEvent::DragEnter) onEnter_();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QList<QUrl> files = fileURLs(drop->mimeData());
        if (files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        onDrop_(files);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace ostrel
