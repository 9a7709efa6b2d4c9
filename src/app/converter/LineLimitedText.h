#pragma once

#include <QLabel>

namespace ostrel {

// Plain text that wraps within its width and takes the height of its lines, at most `maxLines` of
// them (0: no limit); text that needs more is shortened in the middle with "…", so its start and its
// end stay readable. Assistive technology reads the whole text.
class LineLimitedText final : public QLabel {
    Q_OBJECT

public:
    explicit LineLimitedText(int maxLines, QWidget* parent = nullptr);

    // The text as drawn at the current width.
    QString shownText() const { return fitted(width()); }
    // The text shortened so that it takes at most `maxLines` lines at `width`.
    static QString fitted(const QString& text, const QFont& font, int width, int maxLines);

    // The height `text` takes in `font` at `width`, within `maxLines` lines (0: no limit).
    static int heightFor(const QString& text, const QFont& font, int width, int maxLines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString fitted(int width) const { return fitted(text(), font(), width, maxLines_); }

    int maxLines_;
};

} // namespace ostrel
