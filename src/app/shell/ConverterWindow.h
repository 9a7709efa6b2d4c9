#pragma once

#include <memory>

class QWidget;

namespace ostrel {

class ConverterModel;
class Preferences;

// The converter in a window of its own, where files sent to the program (Open With, a second launch,
// the bus) are shown until the tray's status panel takes them. The window is made on the first
// show() and kept; it also presents the file dialog of the converter's "choose files". Main thread
// only; the model and the preferences must outlive it.
class ConverterWindow {
public:
    ConverterWindow(ConverterModel& model, Preferences& preferences);
    ~ConverterWindow();
    ConverterWindow(const ConverterWindow&) = delete;
    ConverterWindow& operator=(const ConverterWindow&) = delete;

    // Shows the window and brings it to the front.
    void show();
    // Absent until the first show().
    QWidget* window() const { return window_.get(); }

private:
    ConverterModel& model_;
    Preferences& preferences_;
    std::unique_ptr<QWidget> window_;
};

} // namespace ostrel
