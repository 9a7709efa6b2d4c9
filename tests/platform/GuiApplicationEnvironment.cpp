// Gives the tests of this executable the QGuiApplication that Qt's text and font classes need, on
// the platform that the test environment names (offscreen for these tests).
#include "QtApplicationEnvironment.h"

#include <QGuiApplication>

namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ostrel::test::addQtApplicationEnvironment<QGuiApplication>("platform-tests");

} // namespace
