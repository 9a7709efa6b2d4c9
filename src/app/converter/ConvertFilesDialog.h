#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QFileDialog;
class QWidget;

namespace ostrel {

// The dialog in which the user picks files to convert: several files at once, no folders, accepted
// with "Choose". Opens it modally (over `parent` when given) in `folder`, else in the home folder,
// and returns at once; `done` gets the chosen files when the user accepts with at least one, and is
// not called when the dialog is cancelled. The dialog deletes itself once it is closed; its
// `finished` signal tells when.
QFileDialog* presentConvertFilesDialog(QWidget* parent, const QString& folder,
                                       std::function<void(const QList<QUrl>&)> done);

} // namespace ostrel
