// Gives the panel's tests a QApplication, which widgets need; they run on Qt's offscreen platform.
#include "QtApplicationEnvironment.h"

#include <QApplication>
#include <QIcon>

namespace {

// No icon theme: the symbols are our own drawings, the same on every machine.
void withoutIconTheme() {
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QString());
}

[[maybe_unused]] ::testing::Environment* const environment =
    ostrel::test::addQtApplicationEnvironment<QApplication>("app-settings-tests", withoutIconTheme);

} // namespace
