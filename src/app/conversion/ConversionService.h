#pragma once

#include "conversion/ConverterUnavailable.h"
#include "input/InputSelection.h"
#include "vocabulary/Conversion.h"
#include "vocabulary/ConversionOffer.h"
#include "vocabulary/ConversionOutcome.h"
#include "vocabulary/ConversionSettings.h"
#include "vocabulary/InputFile.h"

#include <QImage>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ostrel {

// One piece of work the converter does for a caller on the main thread: a selection, a search, a
// picture or a run. Dropping the handle (or destroying it) ends the work and silences it: none of its
// callbacks runs after that. Main thread only.
class ConversionTask {
public:
    // What a service does when a task is stopped or dropped.
    class Control {
    public:
        virtual ~Control() = default;
        // A run ends early; its outcome still comes, marked as cancelled. Other work ends unanswered.
        virtual void stop() = 0;
        // Nothing more is said; the work ends as soon as it can.
        virtual void drop() = 0;
    };

    ConversionTask() = default;
    explicit ConversionTask(std::shared_ptr<Control> control) : control_(std::move(control)) {}
    ConversionTask(ConversionTask&& other) noexcept : control_(std::exchange(other.control_, nullptr)) {}
    ConversionTask& operator=(ConversionTask&& other) noexcept {
        if (this != &other) {
            drop();
            control_ = std::exchange(other.control_, nullptr);
        }
        return *this;
    }
    ConversionTask(const ConversionTask&) = delete;
    ConversionTask& operator=(const ConversionTask&) = delete;
    ~ConversionTask() { drop(); }

    void stop() {
        if (control_) control_->stop();
    }
    void drop() {
        if (auto control = std::exchange(control_, nullptr)) control->drop();
    }
    explicit operator bool() const { return control_ != nullptr; }

private:
    std::shared_ptr<Control> control_;
};

// The file converter as the converter model sees it: it detects files, finds the offers that fit
// them, draws the header's picture and runs conversions, all away from the main thread. The program's
// is WorkerConversionService, which does all of it in a process of its own (ostrel-convert); tests
// give the model one over fake converters.
//
// Every callback runs on the main thread, later, never within the call that starts the work, and
// never once its task has been dropped.
class ConversionService {
public:
    using SelectionDone = std::function<void(InputSelection selection)>;
    using OffersDone = std::function<void(std::vector<ConversionOffer> offers)>;
    using PictureDone = std::function<void(std::optional<QImage> picture)>;
    using Progress = std::function<void(double done, int total)>;
    using OutcomeDone = std::function<void(ConversionOutcome outcome)>;
    using Unavailable = std::function<void(const ConverterUnavailable& why)>;

    virtual ~ConversionService() = default;

    // The selection these files make (InputSelection's rules): each file's kind detected, duplicates
    // left out. A selection that cannot be made holds every file as unsupported. When the converter
    // cannot start at all, `unavailable` is told why instead.
    [[nodiscard]] virtual ConversionTask select(std::vector<std::filesystem::path> paths, SelectionDone done,
                                                Unavailable unavailable) = 0;

    // The offers that fit all of `files`, in the registry's order; none when they cannot be read.
    // When the converter cannot start at all, `unavailable` is told why instead.
    [[nodiscard]] virtual ConversionTask offers(std::vector<InputFile> files, OffersDone done,
                                                Unavailable unavailable) = 0;

    // A picture of an image's or a drawing's content at most `maxPixels` on its longer side, drawn as
    // the conversion would read it; absent for other kinds and for files that cannot be read.
    [[nodiscard]] virtual ConversionTask picture(const InputFile& file, int maxPixels, PictureDone done) = 0;

    // Converts `files`, reporting progress (units done of a total) and then the outcome once. A file
    // whose conversion fails, crashes or goes beyond the converter's limits is a failure of the
    // outcome, and the run goes on with the next; stopping the task ends the run at once with what was
    // saved before, marked as cancelled. When the converter cannot start, every file not yet done fails
    // with the message that says so.
    [[nodiscard]] virtual ConversionTask run(const Conversion& conversion, std::vector<InputFile> files,
                                             const ConversionSettings& settings, Progress progress,
                                             OutcomeDone done) = 0;
};

} // namespace ostrel
