#pragma once

#include "settings/SettingsServices.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

class QPushButton;

namespace ostrel {

class FormSection;
class PermissionRow;
class ShortcutRecorder;

// The settings form: five sections, in order: how the history opens (with the shortcut recorder while
// it opens by shortcut), pasting, input access and the login item; the history's retention, pause,
// statistics and clearing; where converted files go; reading the clipboard and the applications never
// recorded; and the welcome window. Every control writes its preference at once; rows that depend on
// a setting or on the permission status appear and disappear with it.
class SettingsView final : public QWidget {
    Q_OBJECT

public:
    explicit SettingsView(SettingsServices services, QWidget* parent = nullptr);
    ~SettingsView() override;

    static QString privacyNote();

    const std::vector<FormSection*>& sections() const { return sections_; }
    QComboBox* openMethodPicker() const { return openMethod_; }
    QWidget* shortcutRow() const { return shortcutRow_; }
    ShortcutRecorder* recorder() const { return recorder_; }
    QCheckBox* pasteToggle() const { return pasteDirectly_; }
    QWidget* accessRow() const { return accessRow_; }
    PermissionRow* accessPermission() const { return accessPermission_; }
    QCheckBox* loginToggle() const { return login_; }
    QComboBox* retentionPicker() const { return retention_; }
    QCheckBox* pauseToggle() const { return pause_; }
    QLabel* savedLabel() const { return saved_; }
    QPushButton* clearButton() const { return clear_; }
    QComboBox* saveLocationPicker() const { return saveLocation_; }
    QWidget* folderRow() const { return folderRow_; }
    FolderRow* folder() const { return folder_; }
    QCheckBox* copyToggle() const { return copyResult_; }
    QWidget* privacyRow() const { return privacyRow_; }
    PermissionRow* privacyPermission() const { return privacyPermission_; }
    IgnoredAppsList* ignoredApps() const { return ignoredApps_; }
    QPushButton* showWelcomeButton() const { return showWelcome_; }
    // The clear-history question while it is asked.
    QMessageBox* confirmation() const { return confirmation_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildGeneral();
    void buildHistory();
    void buildConverter();
    void buildPrivacy();
    void buildWelcome();
    FormSection* section(const QString& header);

    void confirmClear();
    void loginChanged(bool enabled);
    // Shows the preferences and the status as they are now.
    void refresh();
    void paintSecondaryText();

    SettingsServices services_;
    std::vector<FormSection*> sections_;
    Subscription preferencesWatch_;
    Subscription statusWatch_;

    QComboBox* openMethod_ = nullptr;
    QWidget* shortcutRow_ = nullptr;
    ShortcutRecorder* recorder_ = nullptr;
    QCheckBox* pasteDirectly_ = nullptr;
    QWidget* accessRow_ = nullptr;
    PermissionRow* accessPermission_ = nullptr;
    QCheckBox* login_ = nullptr;
    QComboBox* retention_ = nullptr;
    QCheckBox* pause_ = nullptr;
    QLabel* saved_ = nullptr;
    QPushButton* clear_ = nullptr;
    QComboBox* saveLocation_ = nullptr;
    QWidget* folderRow_ = nullptr;
    FolderRow* folder_ = nullptr;
    QCheckBox* copyResult_ = nullptr;
    QWidget* privacyRow_ = nullptr;
    PermissionRow* privacyPermission_ = nullptr;
    QLabel* privacyNote_ = nullptr;
    IgnoredAppsList* ignoredApps_ = nullptr;
    QPushButton* showWelcome_ = nullptr;
    QPointer<QMessageBox> confirmation_;
};

} // namespace ostrel
