#pragma once

#include <QCoreApplication>

#include <string>

namespace ostrel::test {

// Makes the process's Qt application, of the given type, unless one exists already; test suites
// call it from SetUpTestSuite. The application lives until the process ends.
template <class Application>
void ensureQtApplication(const char* name) {
    if (QCoreApplication::instance() != nullptr) return;
    static std::string storedName;
    static int argc = 1;
    static char* argv[] = {nullptr, nullptr};
    storedName = name;
    argv[0] = storedName.data();
    new Application(argc, argv);
}

} // namespace ostrel::test
