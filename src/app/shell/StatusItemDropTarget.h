#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QMimeData;

namespace ostrel {

// Takes files dropped on a window of this program (the tray icon's, under an XEmbed tray): the
// window is asked to accept drops, and a drag that carries local files is taken as a copy; any other
// drag is refused and tells nobody. Main thread only; the window may go away first.
class StatusItemDropTarget final : public QObject {
    Q_OBJECT

public:
    using Enter = std::function<void()>;
    using Drop = std::function<void(const QList<QUrl>& files)>;

    // `onEnter` when a drag with files enters the window, `onDrop` with the files of a drop on it.
    StatusItemDropTarget(QWidget& window, Enter onEnter, Drop onDrop);
    ~StatusItemDropTarget() override;

    // The local file URLs a drag carries; empty when it carries none.
    static QList<QUrl> fileURLs(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    Enter onEnter_;
    Drop onDrop_;
};

} // namespace ostrel
