// Plays an application the user pastes into: one window with a text field that has the focus.
// Prints "ready <window id>" once the window is active, then "text <content>" whenever the field's
// text changes and "key <keys>" for every key pressed with a modifier held (Qt's portable text, e.g.
// "Ctrl+Shift+V", "Shift+Ins"), one line each, in UTF-8. With --class INSTANCE,CLASS its window
// carries that WM_CLASS, as a terminal emulator's would. With --above it is a small window kept above
// the others (as a sticky note or a video player often is), near the bottom left corner, titled
// "Ostrel always on top".

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <string>

namespace {

class KeyPrinter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            const bool isModifier = key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control ||
                                    key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta;
            if (modifiers != Qt::NoModifier && !isModifier) {
                const QString text = QKeySequence(key->keyCombination()).toString(QKeySequence::PortableText);
                std::printf("key %s\n", text.toUtf8().constData());
                std::fflush(stdout);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void setWindowClass(QWidget& window, const QString& instanceAndClass) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;
    std::string value = instanceAndClass.section(u',', 0, 0).toStdString();
    value.push_back('\0');
    value += instanceAndClass.section(u',', 1, 1).toStdString();
    value.push_back('\0');
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(value.size()), value.data());
    xcb_flush(x11->connection());
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Ostrel paste target"));
    auto* field = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    window.resize(400, 80);
    if (QApplication::arguments().contains(QStringLiteral("--above"))) {
        window.setWindowTitle(QStringLiteral("Ostrel always on top"));
        window.setWindowFlag(Qt::WindowStaysOnTopHint);
        window.move(40, 900);
    }
    KeyPrinter printer;
    field->installEventFilter(&printer);
    QObject::connect(field, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("text %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    const QStringList arguments = QApplication::arguments();
    if (const auto at = arguments.indexOf(QStringLiteral("--class")); at >= 0 && at + 1 < arguments.size()) {
        window.winId();
        setWindowClass(window, arguments.at(at + 1));
    }
    window.show();
    window.activateWindow();
    field->setFocus();

    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (!window.isActiveWindow() || !field->hasFocus()) return;
        std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
        ready.stop();
    });
    ready.start(20);
    return QApplication::exec();
}
