// Gives the tests of this executable the QGuiApplication that reading Word documents back needs.
#include "QtApplicationEnvironment.h"

#include <QGuiApplication>

namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ostrel::test::addQtApplicationEnvironment<QGuiApplication>("converter-pdf-tests");

} // namespace
