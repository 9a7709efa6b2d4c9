// Plays an application the user pastes into: one window with a text field that has the focus.
// Prints "ready <window id>" once the window is active, then "text <content>" whenever the field's
// text changes and "active" whenever its window becomes the active one again, one line each, in UTF-8.

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Ostrel paste target"));
    auto* field = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    window.resize(400, 80);
    QObject::connect(field, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("text %s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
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
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, [&](QWindow* focused) {
        if (focused == nullptr || ready.isActive()) return;
        std::printf("active\n");
        std::fflush(stdout);
    });
    return QApplication::exec();
}
