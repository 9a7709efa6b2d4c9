#pragma once

#include "settings/Preferences.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace ostrel {

class IconCache;

// The converter's folder (the preference converterFolder): its icon, its name shortened in the middle
// with the whole path as tooltip, and "Choose…", which lets the user pick another folder.
class FolderRow final : public QWidget {
    Q_OBJECT

public:
    // Lets the user pick a folder, starting in `current`; absent when cancelled.
    using ChooseFolder =
        std::function<std::optional<std::filesystem::path>(const std::filesystem::path& current, QWidget* parent)>;

    FolderRow(Preferences& preferences, IconCache& icons, ChooseFolder choose, QWidget* parent = nullptr);

    QLabel* name() const { return name_; }
    QPushButton* chooseButton() const { return choose_; }

    // The name a folder is shown by: its own name, or the path itself for the root.
    static QString displayName(const std::filesystem::path& folder);

private:
    void reload();

    Preferences& preferences_;
    IconCache& icons_;
    ChooseFolder chooseFolder_;
    Subscription watch_;
    QLabel* icon_;
    QLabel* name_;
    QPushButton* choose_;
};

// The folder dialog: folders only, new ones can be made, starting in `current`, its button "Choose".
std::optional<std::filesystem::path> presentFolderDialog(const std::filesystem::path& current, QWidget* parent);

} // namespace ostrel
