#include "shell/WelcomePreview.h"

#include "status/MenuBarIcon.h"

#include <QPixmap>

#include <string>

namespace ostrel {

std::unique_ptr<WelcomeWindowController> startWelcomePreview(const DeveloperPreviews& previews, Scheduler& scheduler,
                                                             Preferences& preferences) {
    const PreviewOptions& options = previews.options;
    // Fixed before the window is built, so a delay of 5 counts from the start of the preview.
    const Date grantAt = scheduler.now() + Seconds(options.welcomeGrantAfter);
    const bool granted = options.welcomeGranted;
    const bool grantsLater = options.welcomeGrantAfter > 0;

    QIcon icon = previews.appIcon;
    if (options.icon) {
        const QPixmap picture(QString::fromStdString(*options.icon));
        // A path that gives no picture leaves the application's icon in place.
        if (!picture.isNull()) icon = QIcon(picture);
    }

    const PreviewWriter write = previews.write;
    auto welcome = std::make_unique<WelcomeWindowController>(WelcomeWindowController::Services{
        .icon = icon,
        .trayIcon = MenuBarIcon::image(),
        .scheduler = scheduler,
        .preferences = preferences,
        .isGranted = [granted, grantsLater, grantAt, &scheduler] {
            // Without `grantsLater`, a delay of 0 would count as granted at once, since `grantAt`
            // has then already passed. The scheduler is held by reference and must outlive the
            // controller.
            return granted || (grantsLater && scheduler.now() >= grantAt);
        },
        .requestAccess = [write] { write("would ask your desktop for input access", false); },
        .openSystemSettings = [write] { write("would open the desktop's settings", false); },
        .permissionChanged = [] {},
    });
    welcome->show(options.welcomeWaiting);
    const QWidget* window = welcome->window();
    const auto number = window ? static_cast<unsigned long long>(window->winId()) : 0ULL;
    write("window " + std::to_string(number), true);
    return welcome;
}

} // namespace ostrel
