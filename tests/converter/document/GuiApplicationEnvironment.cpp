// Gives the tests of this executable the QGuiApplication that text documents and their fonts need.
#include "QtApplicationEnvironment.h"

#include <QGuiApplication>

namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ostrel::test::addQtApplicationEnvironment<QGuiApplication>("converter-document-tests");

} // namespace
