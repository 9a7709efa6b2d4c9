#pragma once

#include "shell/PreviewOptions.h"
#include "shell/PreviewOutput.h"

#include <QIcon>
#include <QString>

namespace ostrel {

// What the developer previews need of the program: the keys as given, where their lines go, the
// program's icon and the folder relative preview paths start from.
struct DeveloperPreviews {
    PreviewOptions options{};
    PreviewWriter write = writePreviewLine;
    QIcon appIcon{};
    QString currentFolder{};
};

} // namespace ostrel
