// Gives the tests of this executable the QApplication that widgets need, on the platform the test
// environment names (offscreen).
#include "QtApplicationEnvironment.h"

#include <QApplication>

namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ostrel::test::addQtApplicationEnvironment<QApplication>("preview-pane-tests");

} // namespace
