/*
 * Finds a widget's buttons at any depth, drops the hidden ones and sorts the rest by horizontal
 * position, so a test can compare the names with a literal list.
 */
#include "PreviewFixture.h"

#include <algorithm>

namespace ostrel::test {

std::vector<std::string> visibleButtons(const QWidget& widget) {
    auto buttons = widget.findChildren<QAbstractButton*>();
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(), [](QAbstractButton* b) { return !isShown(b); }),
                  buttons.end());
    // Buttons may sit in different parents, so their positions are compared in the window's
    // coordinates.
    std::sort(buttons.begin(), buttons.end(), [&](QAbstractButton* a, QAbstractButton* b) {
        return a->mapTo(widget.window(), QPoint(0, 0)).x() < b->mapTo(widget.window(), QPoint(0, 0)).x();
    });
    std::vector<std::string> names;
    for (auto* button : buttons) names.push_back(button->objectName().toStdString());
    return names;
}

} // namespace ostrel::test
