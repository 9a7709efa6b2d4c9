/*
 * Shows one folder preference as an icon, a shortened name and a button, and keeps them in step
 * with the stored value. A click passes the current folder to the chooser callback and stores what
 * comes back; the widgets themselves change only in reload, which the observer runs when the
 * preference changes. presentFolderDialog matches the callback's signature and can serve as that
 * chooser.
 */
#include "settings/FolderRow.h"

#include "panel/PanelStyle.h"
#include "panel/preview/IconCache.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace ostrel {
namespace {

constexpr int nameWidth = 220;

QString qtPath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

} // namespace

FolderRow::FolderRow(Preferences& preferences, IconCache& icons, ChooseFolder choose, QWidget* parent)
    : QWidget(parent),
      preferences_(preferences),
      icons_(icons),
      chooseFolder_(std::move(choose)),
      icon_(new QLabel(this)),
      name_(new QLabel(this)),
      choose_(new QPushButton(QStringLiteral("Choose\u2026"), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    icon_->setFixedSize(16, 16);
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(PanelStyle::font(13));
    name_->setMaximumWidth(nameWidth);
    layout->addWidget(icon_);
    layout->addWidget(name_);
    layout->addWidget(choose_);
    connect(choose_, &QPushButton::clicked, this, [this] {
        // An empty chooser makes the button do nothing, and a cancelled one returns no value, so
        // the stored folder stays.
        if (!chooseFolder_) return;
        if (auto chosen = chooseFolder_(preferences_.converterFolder(), this)) {
            preferences_.setConverterFolder(std::move(*chosen));
        }
    });
    watch_ = preferences_.observe([this](Preferences::Setting setting) {
        if (setting == Preferences::Setting::converterFolder) reload();
    });
    reload();
}

QString FolderRow::displayName(const std::filesystem::path& folder) {
    // A path that ends in a slash has an empty file name: "/data/docs/" is cut to "/data/docs" and
    // shown as "docs". The root "/" has no relative part, so the loop leaves it alone and the
    // whole path is returned.
    std::filesystem::path trimmed = folder;
    while (trimmed.has_relative_path() && !trimmed.has_filename()) trimmed = trimmed.parent_path();
    if (trimmed.has_filename()) return qtPath(trimmed.filename());
    return qtPath(folder);
}

void FolderRow::reload() {
    const std::filesystem::path& folder = preferences_.converterFolder();
    const auto url = URL::parse(QUrl::fromLocalFile(qtPath(folder)).toEncoded().toStdString());
    // When the URL does not parse, the icon set before stays.
    if (url) icon_->setPixmap(icons_.file(*url).pixmap(16, 16));
    name_->setToolTip(qtPath(folder));
    const QString name = displayName(folder);
    // The text is measured in the label's own font, so the font has to be set before the first
    // reload.
    name_->setText(name_->fontMetrics().elidedText(name, Qt::ElideMiddle, nameWidth));
}

std::optional<std::filesystem::path> presentFolderDialog(const std::filesystem::path& current, QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(qtPath(current));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

} // namespace ostrel
