#include "X11Session.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (const auto problem = ostrel::x11DisplayProblem()) {
        std::fprintf(stderr, "ostrel: %s\n", problem->c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName("Ostrel");
    QApplication::setDesktopFileName("org.ostrel.Ostrel");
    QApplication::setQuitOnLastWindowClosed(false);
    return QApplication::exec();
}
