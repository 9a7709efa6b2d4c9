#include "settings/ApplicationChooser.h"

#include "Scheduler.h"
#include "panel/preview/IconCache.h"
#include "xdg/AppIdentity.h"
#include "xdg/DesktopFileIndex.h"

#include <QCollator>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {
namespace {

constexpr int bundleIDRole = Qt::UserRole;

} // namespace

ApplicationChooser::ApplicationChooser(const DesktopFileIndex& index, IconCache& icons, Scheduler& scheduler,
                                       QWidget* parent)
    : QDialog(parent), icons_(icons), filter_(new QLineEdit(this)), list_(new QListWidget(this)), add_(nullptr) {
    setWindowTitle(QStringLiteral("Choose Applications"));
    auto* layout = new QVBoxLayout(this);
    filter_->setPlaceholderText(QStringLiteral("Search"));
    filter_->setClearButtonEnabled(true);
    layout->addWidget(filter_);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setIconSize(QSize(24, 24));
    list_->setMinimumSize(360, 320);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    add_ = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    add_->setDefault(true);
    add_->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(filter_, &QLineEdit::textChanged, this, &ApplicationChooser::applyFilter);
    connect(list_, &QListWidget::itemSelectionChanged, this,
            [this] { add_->setEnabled(!list_->selectedItems().isEmpty()); });
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);

    scheduler.inBackground<std::vector<IgnoredApp>>(
        Lane::applications, this,
        [&index] {
            std::vector<IgnoredApp> apps;
            for (const DesktopEntry& entry : index.applications()) {
                const AppIdentity identity = AppIdentity::ofID(entry.id, index);
                apps.push_back({identity.id, identity.name});
            }
            return apps;
        },
        [this](std::vector<IgnoredApp> apps) { fill(std::move(apps)); });
}

void ApplicationChooser::fill(std::vector<IgnoredApp> apps) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(), [&](const IgnoredApp& a, const IgnoredApp& b) {
        return collator.compare(QString::fromStdString(a.name), QString::fromStdString(b.name)) < 0;
    });
    for (const IgnoredApp& app : apps) {
        auto* item = new QListWidgetItem(QString::fromStdString(app.name), list_);
        item->setData(bundleIDRole, QString::fromStdString(app.bundleID));
        item->setToolTip(QString::fromStdString(app.bundleID));
        if (const auto icon = icons_.app(app.bundleID)) item->setIcon(*icon);
    }
    applyFilter();
    emit loaded();
}

void ApplicationChooser::applyFilter() {
    const QString words = filter_->text().trimmed();
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        const bool matches = words.isEmpty() || item->text().contains(words, Qt::CaseInsensitive) ||
                             item->data(bundleIDRole).toString().contains(words, Qt::CaseInsensitive);
        item->setHidden(!matches);
        if (!matches) item->setSelected(false);
    }
}

std::vector<IgnoredApp> ApplicationChooser::chosen() const {
    std::vector<IgnoredApp> apps;
    for (int row = 0; row < list_->count(); ++row) {
        const QListWidgetItem* item = list_->item(row);
        if (!item->isSelected()) continue;
        apps.push_back({item->data(bundleIDRole).toString().toStdString(), item->text().toStdString()});
    }
    return apps;
}

std::vector<IgnoredApp> ApplicationChooser::choose(const DesktopFileIndex& index, IconCache& icons,
                                                   Scheduler& scheduler, QWidget* parent) {
    ApplicationChooser dialog(index, icons, scheduler, parent);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.chosen();
}

} // namespace ostrel
