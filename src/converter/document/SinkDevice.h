#pragma once

#include "output/OutputWriter.h"

#include <QIODevice>

#include <exception>
#include <span>
#include <vector>

namespace ostrel {

// A write-only device that hands what is written to it to a sink of the output writer, gathered into
// chunks of 64 KiB. The sink's first failure is kept for `flush` to throw, and nothing more is
// written after it: the writer of the device (Qt's) is not made to carry an exception.
class SinkDevice final : public QIODevice {
public:
    explicit SinkDevice(const OutputWriter::Sink& sink);

    // Hands on what is gathered; throws the sink's failure, if any.
    void flush();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    void handOn();
    void handOn(std::span<const std::uint8_t> bytes);

    const OutputWriter::Sink& sink_;
    std::vector<std::uint8_t> gathered_;
    std::exception_ptr failure_;
};

} // namespace ostrel
