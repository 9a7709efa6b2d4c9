#pragma once

#include "FakeDesktopServices.h"
#include "FakeFileThumbnailer.h"
#include "FakeIconSource.h"
#include "HistoryModelFixture.h"
#include "panel/preview/IconCache.h"
#include "panel/preview/PreviewPane.h"
#include "panel/preview/PreviewServices.h"

#include <QAbstractButton>
#include <QLabel>

#include <memory>

namespace ostrel::test {

// The preview pane's collaborators, all fakes, with the history world's manual scheduler and the
// en_GB formats in Berlin.
class PreviewWorld : public HistoryWorld {
public:
    PreviewServices services() {
        return PreviewServices{icons, desktop, thumbnailer, clock, [] { return DateTimeText("en_GB", "Europe/Berlin"); }};
    }

    // An entry from an application.
    ClipID addFrom(const ClipSnapshot& snapshot, SourceApp source, double minutesAgo = 1) {
        return store.insert(snapshot, source, clock.now() - Seconds(minutesAgo * 60)).id;
    }

    FakeIconSource iconSource;
    IconCache icons{iconSource};
    FakeDesktopServices desktop;
    FakeFileThumbnailer thumbnailer;
};

// The child of `parent` with that object name, or a failed test.
template <typename T>
T* child(const QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no " << name;
    return found;
}

// The visible buttons of a widget, by object name, left to right.
std::vector<std::string> visibleButtons(const QWidget& widget);

// Whether `widget` would be drawn when its window is shown.
inline bool isShown(const QWidget* widget) { return widget && widget->isVisibleTo(widget->window()); }

inline std::string text(const QLabel* label) { return label ? label->text().toStdString() : "(none)"; }

} // namespace ostrel::test
