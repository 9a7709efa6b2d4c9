#pragma once

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <thread>

namespace ostrel::test {

// Runs the main thread's event loop until the condition holds; false after `limit` without it.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace ostrel::test
