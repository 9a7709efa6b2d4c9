#pragma once

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>

namespace ostrel::test {

// Makes the process's Qt application, of the given type, unless one exists already; test suites
// call it from SetUpTestSuite. The application lives until the process ends. The suites of one
// executable ask for the same type, or whichever ran first would decide for the others.
template <class Application>
void ensureQtApplication(const char* name) {
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        if (qobject_cast<Application*>(existing) == nullptr) {
            ADD_FAILURE() << "the process's Qt application is a " << existing->metaObject()->className() << ", not a "
                          << Application::staticMetaObject.className();
        }
        return;
    }
    static std::string storedName;
    static int argc = 1;
    static char* argv[] = {nullptr, nullptr};
    storedName = name;
    argv[0] = storedName.data();
    new Application(argc, argv);
}

} // namespace ostrel::test
