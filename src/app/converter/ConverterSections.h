#pragma once

#include "vocabulary/ConversionOffer.h"
#include "vocabulary/ConversionOutcome.h"

#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace ostrel {

class LineLimitedText;

// A run under way: what it is at, "Cancel", and a progress bar.
class WorkingSection final : public QWidget {
    Q_OBJECT

public:
    // The bar's steps from empty to full.
    static constexpr int barSteps = 1000;

    explicit WorkingSection(QWidget* parent = nullptr);

    void setProgress(double done, int total, const std::optional<ConversionOffer>& runningOffer);
    QPushButton* cancelButton() const { return cancel_; }

private:
    QLabel* title_;
    QPushButton* cancel_;
    QProgressBar* bar_;
};

// A finished run: a check mark or a warning, the summary, the line on failures, and, when files were
// saved, "Show in File Manager" and "Copy".
class FinishedSection final : public QWidget {
    Q_OBJECT

public:
    explicit FinishedSection(QWidget* parent = nullptr);

    void setOutcome(const ConversionOutcome& outcome, const std::string& summary,
                    const std::optional<std::string>& failureLine, bool copied);

    QToolButton* clearButton() const { return clear_; }
    QPushButton* showButton() const { return show_; }
    QPushButton* copyButton() const { return copy_; }
    // The symbol shown: "checkmark.circle.fill" or "exclamationmark.triangle.fill", and its colour.
    const std::string& symbol() const { return symbol_; }
    const QColor& symbolColour() const { return symbolColour_; }

private:
    QLabel* icon_;
    LineLimitedText* summary_;
    QToolButton* clear_;
    LineLimitedText* failures_;
    QWidget* actions_;
    QPushButton* show_;
    QPushButton* copy_;
    std::string symbol_;
    QColor symbolColour_;
};

// Why nothing can be done with the picked files.
class MessageSection final : public QWidget {
    Q_OBJECT

public:
    explicit MessageSection(QWidget* parent = nullptr);

    void setText(const std::string& text);
    QToolButton* clearButton() const { return clear_; }

private:
    LineLimitedText* text_;
    QToolButton* clear_;
};

} // namespace ostrel
