#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace ostrel::test {

// Gives the tests of one executable the Qt application object (QCoreApplication, QGuiApplication or
// QApplication) for the whole run. An optional hook runs once the application exists, for settings
// that need it. Register one with addQtApplicationEnvironment in a source file of the executable.
template <class Application>
class QtApplicationEnvironment : public ::testing::Environment {
public:
    using SetUpHook = void (*)();

    explicit QtApplicationEnvironment(std::string name, SetUpHook afterStart = nullptr)
        : name_(std::move(name)), afterStart_(afterStart) {}

    void SetUp() override {
        argv_[0] = name_.data();
        app_ = std::make_unique<Application>(argc_, argv_);
        if (afterStart_ != nullptr) afterStart_();
    }
    void TearDown() override { app_.reset(); }

private:
    std::string name_;
    SetUpHook afterStart_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<Application> app_;
};

template <class Application>
::testing::Environment* addQtApplicationEnvironment(std::string name,
                                                    void (*afterStart)() = nullptr) {
    return ::testing::AddGlobalTestEnvironment(
        new QtApplicationEnvironment<Application>(std::move(name), afterStart));
}

} // namespace ostrel::test
