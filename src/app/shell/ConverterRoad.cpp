#include "shell/ConverterRoad.h"

#include "converter/ConvertFilesDialog.h"
#include "converter/ConverterModel.h"
#include "shell/TrayIcon.h"
#include "status/MemoryPanelController.h"
#include "status/StatusPanel.h"

#include <QFileDialog>
#include <QPointer>

#include <utility>

namespace ostrel {

void wireConverter(ConverterModel& converter, MemoryPanelController& panel) {
    panel.dragsReached = [&converter] { return converter.dragsEntered(); };
    converter.presentOpenPanel = [controller = QPointer<MemoryPanelController>(&panel)](
                                     ConverterModel::OpenPanelCompletion done) {
        MemoryPanelController* owner = controller.data();
        if (owner == nullptr) return;
        StatusPanel* window = &owner->panel();
        ++owner->holdOpen;
        QFileDialog* dialog = presentConvertFilesDialog(window, std::move(done));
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
    tray.onDragEnter = openPanel;
    tray.onDrop = [&converter, openPanel = std::move(openPanel)](const QList<QUrl>& files) {
        converter.countDragEntered();
        openPanel();
        converter.pick(files);
    };
}

} // namespace ostrel
