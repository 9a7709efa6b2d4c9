#pragma once

#include "base/Date.h"
#include "memory/MemoryPressure.h"

#include <QWidget>

#include <cstdint>

namespace ostrel {

// The memory pressure as a dot and a word on a capsule in the pressure's colour.
class PressureBadge final : public QWidget {
    Q_OBJECT

public:
    explicit PressureBadge(QWidget* parent = nullptr);

    void setPressure(MemoryPressure pressure);
    MemoryPressure pressure() const { return pressure_; }
    QString text() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MemoryPressure pressure_ = MemoryPressure::normal;
};

// Swap in use as a thin bar in the pressure's colour over a faint track, 6 high.
class SwapBar final : public QWidget {
    Q_OBJECT

public:
    explicit SwapBar(QWidget* parent = nullptr);

    void setValues(std::uint64_t used, std::uint64_t total, MemoryPressure pressure);
    // The fill's width at the bar's width now.
    double fillWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint64_t used_ = 0;
    std::uint64_t total_ = 0;
    MemoryPressure pressure_ = MemoryPressure::normal;
};

// "Idle 3 h" on a faint capsule; never shortened. Its tooltip says since when.
class IdleBadge final : public QWidget {
    Q_OBJECT

public:
    explicit IdleBadge(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace ostrel
