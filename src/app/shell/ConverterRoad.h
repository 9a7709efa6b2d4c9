#pragma once

#include <functional>

namespace ostrel {

class ConverterModel;
class MemoryPanelController;
class TrayIcon;

// Connects the converter with the status panel that shows it: the panel counts the drags that reach
// the converter (a drop that began outside does not close it), and the converter's "choose files"
// opens the file dialog over the panel, in the folder files were last chosen from (at first the
// home folder), while the panel stays open; the panel is brought back to the front once the dialog
// has closed. A dialog asked for after the panel is gone does not open. Each close of the panel
// tells the converter, which then forgets a result it showed. Main thread only; the converter must
// outlive the panel.
void wireConverter(ConverterModel& converter, MemoryPanelController& panel);

// Files dragged onto the tray icon: a drag that carries files opens the status panel as it enters
// (`openPanel`); their drop counts as a drag that reached the converter, opens the panel and hands
// the files to the converter. Main thread only; the converter must outlive the tray.
void wireTrayDrops(TrayIcon& tray, ConverterModel& converter, std::function<void()> openPanel);

} // namespace ostrel
