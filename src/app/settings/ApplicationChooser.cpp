/*
 * Builds a dialog whose rows come from two independent reads started in the constructor: installed
 * and open applications on a background lane, and the history's sources through a supplied
 * function. The rows are filled in once both have arrived, and only then can a program file be
 * added, which is named on the same lane and then selected. Each row carries a name and an
 * identifier, from which the selection is turned back into applications when the dialog is
 * accepted.
 */
#include "settings/ApplicationChooser.h"

#include "panel/preview/IconCache.h"
#include "process/SearchPath.h"
#include "scheduling/Scheduler.h"
#include "store/ClipStoreActor.h"
#include "xdg/DesktopFileIndex.h"
#include "xdg/SingleInstance.h"

#include <QCollator>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {
namespace {

// The row's text is the name shown; the identifier lies under this role, where the filter, the
// search for an existing row and chosen() read it.
constexpr int bundleIDRole = Qt::UserRole;

// Carries both lists back in one result, so that open_ is set whenever installed_ is.
struct InstalledAndOpen {
    std::vector<DesktopEntry> installed;
    std::vector<OpenApplication> open;
};

} // namespace

ApplicationChooser::ApplicationChooser(Services services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), filter_(new QLineEdit(this)), list_(new QListWidget(this)),
      problem_(new QLabel(this)) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    setWindowTitle(QStringLiteral("Choose Applications"));
    auto* layout = new QVBoxLayout(this);
    filter_->setPlaceholderText(QStringLiteral("Search"));
    filter_->setClearButtonEnabled(true);
    layout->addWidget(filter_);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setIconSize(QSize(24, 24));
    list_->setUniformItemSizes(true);
    list_->setMinimumSize(360, 320);
    layout->addWidget(list_);
    problem_->setWordWrap(true);
    problem_->hide();
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // The action role neither accepts nor rejects, so the dialog stays open while a program is
    // picked.
    program_ = buttons->addButton(QStringLiteral("Choose Program\u2026"), QDialogButtonBox::ActionRole);
    program_->setEnabled(false);
    add_ = buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole);
    add_->setDefault(true);
    add_->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(program_, &QPushButton::clicked, this, &ApplicationChooser::chooseProgram);
    connect(filter_, &QLineEdit::textChanged, this, &ApplicationChooser::applyFilter);
    connect(list_, &QListWidget::itemSelectionChanged, this,
            [this] { add_->setEnabled(!list_->selectedItems().isEmpty()); });
    // Activating a row accepts the whole selection, not just that row.
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);

    // Sized in device pixels: at a ratio of 2 the 24-pixel icon needs a pixmap of 48 by 48.
    QPixmap blank(list_->iconSize() * devicePixelRatio());
    blank.setDevicePixelRatio(devicePixelRatio());
    blank.fill(Qt::transparent);
    noIcon_ = QIcon(blank);

    // The index and the windows are captured by reference and used on the lane's thread, which is
    // why they must outlive the dialog. With the dialog as receiver, a result that comes after it
    // is gone is dropped.
    services_.scheduler.inBackground<InstalledAndOpen>(
        Lane::applications, this,
        [&index = services_.index, &windows = services_.windows] {
            return InstalledAndOpen{index.applications(), ApplicationOffers::openApplications(windows, index)};
        },
        [this](InstalledAndOpen read) {
            installed_ = std::move(read.installed);
            open_ = std::move(read.open);
            fillWhenRead();
        });
    if (services_.historySources) {
        services_.historySources(this, [this](std::vector<SourceApp> sources) {
            history_ = std::move(sources);
            fillWhenRead();
        });
    } else {
        // Without a source function the history counts as read and empty; left unset, it would
        // keep fillWhenRead from ever listing anything.
        history_.emplace();
    }
}

// Called after each read, in whichever order they end; the first call returns at once and the
// second fills the list. An empty result still counts as read, since the optionals are tested and
// not their contents.
void ApplicationChooser::fillWhenRead() {
    if (!installed_ || !history_) return;
    std::vector<IgnoredApp> offered =
        ApplicationOffers::offered(*installed_, services_.currentDesktops, *history_, open_, SingleInstance::serviceName);
    // In order already, each row goes in at the end after one comparison.
    std::stable_sort(offered.begin(), offered.end(), [this](const IgnoredApp& a, const IgnoredApp& b) {
        return collator_.compare(QString::fromStdString(a.name), QString::fromStdString(b.name)) < 0;
    });
    for (const IgnoredApp& app : offered) insert(app);
    applyFilter();
    // Not earlier: a program added before the rows were filled in could be listed twice, and
    // naming one needs open_.
    program_->setEnabled(static_cast<bool>(services_.chooseProgram));
    emit loaded();
}

// Walks up from the end to the first row that does not sort after the new name, so equal names
// keep the order they came in. With Archive, Files and Text listed, a second "files" starts at row
// 3, passes Text and stops at row 2, below Files.
QListWidgetItem* ApplicationChooser::insert(const IgnoredApp& app) {
    const QString name = QString::fromStdString(app.name);
    int row = list_->count();
    while (row > 0 && collator_.compare(name, list_->item(row - 1)->text()) < 0) --row;
    auto* item = new QListWidgetItem(name);
    item->setData(bundleIDRole, QString::fromStdString(app.bundleID));
    item->setToolTip(QString::fromStdString(app.bundleID));
    item->setIcon(services_.icons.app(app.bundleID).value_or(noIcon_));
    list_->insertItem(row, item);
    return item;
}

void ApplicationChooser::chooseProgram() {
    if (!services_.chooseProgram) return;
    const auto file = services_.chooseProgram(this);
    if (!file) return;
    problem_->hide();
    if (!isExecutableFile(*file)) {
        problem_->setText(QStringLiteral("\u201C%1\u201D is not a program.").arg(QString::fromStdString(file->filename().string())));
        problem_->show();
        emit programNamed();
        return;
    }
    // The open applications are copied into the work, because the lane's thread must not read the
    // dialog's fields.
    services_.scheduler.inBackground<IgnoredApp>(
        Lane::applications, this,
        [file = *file, open = open_, &index = services_.index, searchPath = services_.searchPath] {
            return ApplicationOffers::programApplication(file, open, index, searchPath);
        },
        [this](IgnoredApp app) {
            // The offered list leaves this program out by itself, but a file picked by hand can
            // still resolve to it, so it is checked again here.
            if (app.bundleID == SingleInstance::serviceName) {
                problem_->setText(QStringLiteral("Copies made in Ostrel itself are never saved."));
                problem_->show();
                emit programNamed();
                return;
            }
            const QString id = QString::fromStdString(app.bundleID);
            // Looked up by identifier, since different applications may share a name.
            QListWidgetItem* item = nullptr;
            for (int row = 0; row < list_->count() && !item; ++row) {
                if (list_->item(row)->data(bundleIDRole).toString() == id) item = list_->item(row);
            }
            if (!item) item = insert(app);
            // Cleared before selecting: a changed filter runs applyFilter, which brings a hidden
            // row back into view. Rows already selected stay so.
            filter_->clear();
            item->setSelected(true);
            list_->scrollToItem(item);
            emit programNamed();
        });
}

// Matches the name or the identifier; a filter of spaces alone shows every row. A row that gets
// hidden also loses its selection, so nothing out of sight is added, and showing it again does not
// select it again.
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

std::vector<IgnoredApp> ApplicationChooser::choose(Services services, QWidget* parent) {
    ApplicationChooser dialog(std::move(services), parent);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.chosen();
}

// The returned function keeps the bare store pointer, so the store must outlive it. A null store
// answers at once, within the call, and a failed read gives an empty list, so that the dialog can
// still fill its rows.
ApplicationChooser::HistorySources ApplicationChooser::historySourcesOf(ClipStoreActor* store) {
    return [store](QObject* receiver, std::function<void(std::vector<SourceApp>)> done) {
        if (!store) {
            done({});
            return;
        }
        store->run(
            receiver, [](ClipStore& history) { return history.sources(); },
            [done = std::move(done)](StoreResult<std::vector<SourceApp>> sources) {
                done(sources ? std::move(sources.value()) : std::vector<SourceApp>{});
            });
    };
}

// An empty file name is how the dialog reports cancelling.
std::optional<std::filesystem::path> ApplicationChooser::askForProgram(QWidget* parent) {
    const QString file = QFileDialog::getOpenFileName(parent, QStringLiteral("Choose a Program"), QStringLiteral("/usr/bin"));
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

} // namespace ostrel
