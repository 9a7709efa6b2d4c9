// Plays a file manager the user drags files out of: one window that starts an XDND drag of the files
// named on its command line as soon as the left button goes down on it. Prints "ready X Y" (the
// window's centre on the screen) once its window is shown and active, and "dropped" or "refused" when
// a drag ends, one line each.

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class Source final : public QWidget {
public:
    explicit Source(QList<QUrl> urls) : urls_(std::move(urls)) {
        setWindowTitle(QStringLiteral("drag source"));
        resize(240, 160);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        auto* drag = new QDrag(this);
        auto* files = new QMimeData;
        files->setUrls(urls_);
        drag->setMimeData(files);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("%s\n", action == Qt::IgnoreAction ? "refused" : "dropped");
        std::fflush(stdout);
    }

private:
    QList<QUrl> urls_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i) urls.push_back(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
    Source window(urls);
    window.move(200, 600);
    window.show();
    window.activateWindow();
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, &window, [&] {
        if (!window.isActiveWindow()) return;
        ready.stop();
        const QPoint centre = window.mapToGlobal(window.rect().center());
        std::printf("ready %d %d\n", centre.x(), centre.y());
        std::fflush(stdout);
    });
    ready.start(20);
    return QApplication::exec();
}
