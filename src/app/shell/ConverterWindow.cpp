/*
 * Shows the converter view in a top-level window built on first use. That first show() also points
 * the model's file dialog callback at this window, replacing whatever was set before; later calls
 * only show, raise and activate it.
 */
#include "shell/ConverterWindow.h"

#include "converter/ConvertFilesDialog.h"
#include "converter/ConverterModel.h"
#include "converter/ConverterView.h"

#include <QVBoxLayout>
#include <QWidget>

namespace ostrel {

ConverterWindow::ConverterWindow(ConverterModel& model, Preferences& preferences)
    : model_(model), preferences_(preferences) {}

// Defined here, where QWidget is complete: unique_ptr cannot delete the forward-declared type the
// header sees.
ConverterWindow::~ConverterWindow() = default;

void ConverterWindow::show() {
    if (!window_) {
        window_ = std::make_unique<QWidget>();
        window_->setWindowTitle(QStringLiteral("Ostrel Converter"));
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Keeps the window at the layout's size hint, so it follows the view as that grows or
        // shrinks and cannot be resized by hand.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(new ConverterView(model_, preferences_, window_.get()));
        QWidget* parent = window_.get();
        model_.presentOpenPanel = [parent](ConverterModel::OpenPanelCompletion done) {
            presentConvertFilesDialog(parent, std::move(done));
        };
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace ostrel
