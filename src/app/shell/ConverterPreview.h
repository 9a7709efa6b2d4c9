#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class ConverterModel;

// Drives the converter into a set state for a developer preview: hands it files, then, once their
// offers have arrived, chooses the first offer with the given title, and runs it when asked to. An
// offer title that matches nothing leaves the converter with the files picked and runs nothing.
// Main thread only; the converter must outlive it.
class ConverterPreview final : public QObject {
    Q_OBJECT

public:
    explicit ConverterPreview(ConverterModel& converter, QObject* parent = nullptr);

    void start(const QList<QUrl>& files, std::optional<std::string> choose, bool run);

private:
    // Once the offers are in: choose and run. Stops waiting when the pick ends without offers.
    void chooseWhenReady();
    void chooseAndRun();

    ConverterModel& converter_;
    std::optional<std::string> choose_;
    bool run_ = false;
    std::vector<QMetaObject::Connection> waiting_;
};

} // namespace ostrel
