// Gives the tests of this executable a QCoreApplication, whose event loop the tests over the real
// store actor and Qt's timers run.
#include "QtApplicationEnvironment.h"

#include <QCoreApplication>

namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ostrel::test::addQtApplicationEnvironment<QCoreApplication>("app-history-tests");

} // namespace
