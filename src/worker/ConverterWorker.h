#pragma once

#include "PictureProcess.h"
#include "protocol/WorkerMessages.h"
#include "registry/ConverterRegistry.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <stop_token>

namespace ostrel {

// The converter process's side of the socket: reads requests, answers each on a thread of its own
// with the registry, the detection and the pictures of the converter library, and stops a request
// when the tray cancels it. Says Ready first. The tray ends the process, or closes the socket.
class ConverterWorker {
public:
    // `socket` is a connected stream socket; `cpuSeconds` the processor time each request may add;
    // `pictures` how the panel's pictures are drawn, each in a process of its own.
    ConverterWorker(int socket, const ConverterRegistry& registry, int cpuSeconds, PictureProcess::Options pictures);

    // Serves until the tray closes the socket or says something that is not a request; returns then,
    // with the requests still under way left to the process's end.
    void serve();

private:
    void start(WorkerRequest request);
    void answer(std::uint64_t id, std::stop_token stop, WorkerRequest::Body body);
    // Writes one reply whole; a tray that is gone ends the process.
    void say(const WorkerReply& reply);
    void finished(std::uint64_t id);

    int socket_;
    const ConverterRegistry& registry_;
    int cpuSeconds_;
    PictureProcess::Options pictures_;
    std::mutex writing_;
    std::mutex running_;
    std::map<std::uint64_t, std::stop_source> requests_;
};

} // namespace ostrel
