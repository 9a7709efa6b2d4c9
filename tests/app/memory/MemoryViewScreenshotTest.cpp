// Pictures of the whole status panel's content with made-up rows, in the light and the dark look, for
// people to look at; written to build/test-output (outside the repository).
#include "MemoryViewWorld.h"

#include "Screenshots.h"
#include "memory/AppRow.h"
#include "window/Appearance.h"

#include <QDir>
#include <QEnterEvent>
#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

TEST(MemoryViewScreenshotTest, WritesPicturesOfThePanelWithRowsInLightAndDark) {
    const QString outputFolder = QStringLiteral(OSTREL_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(outputFolder));
    const std::pair<const char*, QPalette> looks[] = {{"light", Appearance::light()}, {"dark", Appearance::dark()}};
    std::vector<QImage> pictures;
    for (const bool waiting : {false, true}) {
        for (const auto& [lookName, palette] : looks) {
            SCOPED_TRACE(std::string(lookName) + (waiting ? " waiting" : " rows"));
            MemoryViewWorld world;
            world.memorySettings.setValue(std::string(MemoryModel::previewIdleKey), true);
            world.readings.swapUsage = {1536 * MiB, 4096 * MiB};
            world.readings.level = MemoryPressure::warning;
            world.fillTypicalTable();
            world.readings.table.samples.push_back(
                world.process(50, "/usr/bin/node", 80, 260, {}, 30));
            world.readings.table.samples.back().arguments = {"/home/ann/work/dashboard/node_modules/.bin/vite"};
            world.pass();
            if (waiting) world.model->stopSampling();
            MemoryView& view = *world.view;
            view.setPalette(palette);
            view.setAutoFillBackground(true);
            view.show();
            if (!waiting) {
                // The second row asks whether to stop it; the first is under the pointer.
                AppRow* asking = view.appRows().at(1);
                QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                QCoreApplication::sendEvent(asking, &enter);
                asking->findChild<QToolButton*>(QStringLiteral("quitButton"))->click();
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(asking, &leave);
                QCoreApplication::sendEvent(view.appRows().at(0), &enter);
            }
            for (int turn = 0; turn < 3; ++turn) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const int height = view.hasHeightForWidth() ? view.heightForWidth(MemoryView::panelWidth) : view.sizeHint().height();
            view.resize(MemoryView::panelWidth, height);
            const QImage picture = view.grab().toImage();
            const QString file = outputFolder + QStringLiteral("/memory-panel-%1%2.png")
                                                    .arg(QLatin1String(lookName), waiting ? QStringLiteral("-waiting") : QString());
            ASSERT_TRUE(writePicture(picture, file)) << file.toStdString();
            const QColor background = palette.color(QPalette::Window);
            EXPECT_TRUE(inTheLookOf(picture, palette));
            pictures.push_back(picture);
            // A row for each of the five applications, each drawn where it lies in the picture; none
            // while sampling has stopped and the panel waits for the next reading.
            ASSERT_EQ(view.appRows().size(), waiting ? 0u : 5u);
            for (const AppRow* row : view.appRows()) {
                const QRect place(row->mapTo(&view, QPoint(0, 0)), row->size());
                ASSERT_TRUE(picture.rect().contains(place)) << "the row lies in the picture";
                int drawn = 0;
                for (int y = place.top(); y <= place.bottom(); y += 2) {
                    for (int x = place.left(); x <= place.right(); x += 2) drawn += picture.pixelColor(x, y) != background;
                }
                EXPECT_GT(drawn, 40) << "row at " << place.y();
            }
        }
    }
    EXPECT_TRUE(allDiffer(pictures)) << "each look, with and without the wait, shows differently";
}

} // namespace
} // namespace ostrel::test
