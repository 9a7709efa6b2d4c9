#pragma once

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <thread>

namespace ostrel::test {

// Runs the main thread's event loop until the condition holds; false after 10 s without it.
inline bool waitUntil(const std::function<bool()>& condition) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace ostrel::test
