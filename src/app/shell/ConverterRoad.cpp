/*
 * Joins the converter to the status panel and the tray icon by filling in their callbacks and
 * connecting their signals. The callbacks run later than the wiring, so what they share, such as
 * the last folder, is captured by them.
 */
#include "shell/ConverterRoad.h"

#include "converter/ConvertFilesDialog.h"
#include "converter/ConverterModel.h"
#include "shell/TrayIcon.h"
#include "status/MemoryPanelController.h"
#include "status/StatusPanel.h"

#include <QFileDialog>
#include <QPointer>
#include <QString>

#include <memory>

#include <utility>

namespace ostrel {

void wireConverter(ConverterModel& converter, MemoryPanelController& panel) {
    panel.dragsReached = [&converter] { return converter.dragsEntered(); };
    QObject::connect(&panel, &MemoryPanelController::closed, &converter, &ConverterModel::panelClosed);
    // The dialog opens where the user last chose files, at first in the home folder.
    auto lastFolder = std::make_shared<QString>();
    // The converter can outlive the panel, so the callback keeps a QPointer, which turns null when
    // the panel is destroyed, and not a reference.
    converter.presentOpenPanel = [controller = QPointer<MemoryPanelController>(&panel), lastFolder](
                                     ConverterModel::OpenPanelCompletion done) {
        MemoryPanelController* owner = controller.data();
        if (owner == nullptr) return;
        StatusPanel* window = &owner->panel();
        // Counted up before the dialog opens and down in the finished handler, which runs for both
        // accept and cancel, so each dialog undoes its own hold.
        ++owner->holdOpen;
        QFileDialog* dialog = presentConvertFilesDialog(window, *lastFolder, std::move(done));
        // A cancelled dialog does not emit accepted, so the remembered folder stays.
        QObject::connect(dialog, &QFileDialog::accepted, dialog,
                         [dialog, lastFolder] { *lastFolder = dialog->directory().absolutePath(); });
        // The dialog is the panel's child, so this runs while both are there.
        QObject::connect(dialog, &QDialog::finished, owner, [owner, window] {
            --owner->holdOpen;
            if (!owner->isShown()) return;
            window->raise();
            window->activateWindow();
        });
    };
}

void wireTrayDrops(TrayIcon& tray, ConverterModel& converter, std::function<void()> openPanel) {
    // Copies openPanel; the next statement moves it away, so the two must stay in this order.
    tray.onDragEnter = openPanel;
    tray.onDrop = [&converter, openPanel = std::move(openPanel)](const QList<QUrl>& files) {
        converter.countDragEntered();
        openPanel();
        converter.pick(files);
    };
}

} // namespace ostrel
