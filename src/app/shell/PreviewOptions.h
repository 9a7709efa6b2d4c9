#pragma once

#include "settings/SettingsStore.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <string>

namespace ostrel {

// The developer keys that put the program into a state that is otherwise hard to reach, so that one
// window can be looked at in a set state. Being settings, each is usually given for one run as a
// launch argument pair ("-OstrelPreviewConverter true"). A missing truth value reads false, a missing
// number 0, a missing text as absent.
struct PreviewOptions {
    // The welcome window alone, in place of the whole launch.
    bool welcome = false;
    bool welcomeGranted = false;      // its permission test always answers granted
    double welcomeGrantAfter = 0;     // above 0: granted this many seconds after the start
    std::optional<std::string> icon{};// an image file shown as its icon
    bool welcomeWaiting = false;      // it opens in the waiting step

    // The converter alone, in place of the whole launch.
    bool converter = false;
    std::optional<std::string> files{}; // paths separated by commas, handed to the converter
    std::optional<std::string> choose{};// the title of the offer to choose, once the offers are there
    bool run = false;                  // start the chosen offer
    bool settings = false;             // also open the settings window

    // After a full launch: the memory view in a plain window instead of the launch-time welcome.
    bool memory = false;

    static PreviewOptions read(const SettingsStore& settings);

    // The files of `files` as file URLs, in order: the text split at every comma with the empty
    // pieces dropped (spaces are kept), each piece a path, a relative one taken from `currentFolder`.
    QList<QUrl> fileURLs(const QString& currentFolder) const;
};

} // namespace ostrel
