// Gives the panel's tests a QApplication, which widgets need; they run on Qt's offscreen platform.
#include <QApplication>
#include <QIcon>

#include <gtest/gtest.h>

#include <memory>

namespace {

class WidgetApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        app_ = std::make_unique<QApplication>(argc_, argv_);
        // No icon theme: the symbols are our own drawings, the same on every machine.
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(QString());
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[24] = "app-panel-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WidgetApplicationEnvironment);

} // namespace
