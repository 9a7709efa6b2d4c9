#pragma once

#include <QCoreApplication>

namespace ostrel::test {

// The one application object of an app test executable, made on first use.
inline QCoreApplication& testApplication() {
    if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
    static int argc = 1;
    static char name[] = "ostrel_app_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

} // namespace ostrel::test
