#include "shell/ConverterRoad.h"

#include "converter/ConvertFilesDialog.h"
#include "converter/ConverterModel.h"
#include "status/MemoryPanelController.h"
#include "status/StatusPanel.h"

#include <QFileDialog>
#include <QPointer>

namespace ostrel {

void wireConverter(ConverterModel& converter, MemoryPanelController& panel) {
    panel.dragsReached = [&converter] { return converter.dragsEntered(); };
    converter.presentOpenPanel = [controller = QPointer<MemoryPanelController>(&panel)](
                                     ConverterModel::OpenPanelCompletion done) {
        if (!controller) return;
        ++controller->holdOpen;
        QFileDialog* dialog = presentConvertFilesDialog(&controller->panel(), std::move(done));
        QObject::connect(dialog, &QDialog::finished, controller, [controller] {
            --controller->holdOpen;
            if (!controller->isShown()) return;
            controller->panel().raise();
            controller->panel().activateWindow();
        });
    };
}

} // namespace ostrel
