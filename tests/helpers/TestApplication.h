#pragma once

#include <QCoreApplication>

namespace ostrel::test {

// The process's one QCoreApplication, made on first use, for tests that run the event loop.
inline QCoreApplication& testApplication() {
    if (auto* existing = QCoreApplication::instance()) return *existing;
    static int argc = 1;
    static char name[] = "ostrel_app_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

} // namespace ostrel::test
