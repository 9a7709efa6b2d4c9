// Pictures of the converter in each phase, in the light and the dark look, for people to look at;
// written to build/test-output (outside the repository).
#include "converter/ConverterView.h"

#include "ConverterWorld.h"
#include "Screenshots.h"
#include "window/Appearance.h"

#include <QDir>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;

// Brings a fresh world into the phase to be pictured; `picture` takes the picture, also from inside
// a run.
using Stage = std::function<void(ConverterWorld& world, const std::function<void()>& picture)>;

// Offers are set before the pick because the search it runs collects them. The photo's path must
// be the same in withThumbnail and in the pick. notes.key can't be converted, so the picture
// includes the note about skipped files.
void pickPhoto(ConverterWorld& world) {
    world.photos.withThumbnail = {QStringLiteral("/Users/ann/Pictures/Holiday by the sea, 2024 (final).jpg")};
    world.images->offerList = {offerTo(ImageFormat::jpeg), offerTo(ImageFormat::png),
                               ConversionOffer(Conversion::combinePDF(), OfferGroup::to, "PDF")};
    // One offer for each preset keeps the pictured pills in step with the preset list.
    for (const auto& limit : SizeLimit::presets()) world.images->offerList.push_back(offerUnder(limit.bytes));
    world.pickAndSearch({"/Users/ann/Pictures/Holiday by the sea, 2024 (final).jpg", "/Users/ann/Pictures/notes.key"});
}

TEST(ConverterViewScreenshotTest, WritesPicturesOfEachPhaseInLightAndDark) {
    const QString outputFolder = QStringLiteral(OSTREL_SCREENSHOT_DIR);
    // Succeeds as well when the folder is already there. Without it no picture could be written,
    // so the test ends here.
    ASSERT_TRUE(QDir().mkpath(outputFolder));

    // The name goes into the file name and the trace, so it must be unique or one picture would
    // overwrite another. Each stage has to call picture itself, at the moment its phase is on
    // show.
    const std::pair<const char*, Stage> stages[] = {
        {"idle", [](ConverterWorld&, const std::function<void()>& picture) { picture(); }},
        {"drag", [](ConverterWorld& world, const std::function<void()>& picture) {
             world.model.setDropTargeted(true);
             picture();
         }},
        {"picked", [](ConverterWorld& world, const std::function<void()>& picture) {
             pickPhoto(world);
             world.model.choose(offerTo(ImageFormat::jpeg));
             picture();
         }},
        {"svg", [](ConverterWorld& world, const std::function<void()>& picture) {
             world.images->offerList = {offerTo(ImageFormat::png), offerTo(ImageFormat::jpeg)};
             world.pickAndSearch({"/p/logo.svg"});
             world.model.choose(offerTo(ImageFormat::png));
             picture();
         }},
        {"loading", [](ConverterWorld& world, const std::function<void()>& picture) {
             world.model.pick(fileURLs({"/p/interview.mov"}));
             // The search is left unrun and the clock moved on, because the reading hint doesn't
             // appear right after a pick.
             world.scheduler.advance(400ms);
             picture();
         }},
        {"working", [](ConverterWorld& world, const std::function<void()>& picture) {
             world.images->offerList = {offerTo(ImageFormat::png, OfferGroup::eachTo)};
             world.pickAndSearch({"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"});
             // The picture is taken inside the body: once it returns, the run is over and the
             // working section is gone. The report of 1.4 of 3, shown as "Converting 2 of 3", is
             // queued and has to be delivered before the picture.
             world.images->body = [&](const std::vector<InputFile>&, const ProgressCallback& progress, std::stop_token) {
                 progress(1.4, 3);
                 ConverterWorld::deliverReports();
                 picture();
                 return ConversionOutcome{};
             };
             world.model.run(world.images->offerList[0]);
             world.runBackground();
         }},
        {"finished", [](ConverterWorld& world, const std::function<void()>& picture) {
             world.images->offerList = {offerTo(ImageFormat::png, OfferGroup::eachTo)};
             world.pickAndSearch({"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"});
             world.images->body = [](const std::vector<InputFile>&, const ProgressCallback&, std::stop_token) {
                 // Two saved and one failed, so that the summary, the failure line and the buttons
                 // for saved files are pictured together.
                 return ConversionOutcome{{"/Users/ann/Downloads/1.png", "/Users/ann/Downloads/2.png"},
                                          {{"3.jpg", "The image can't be read: the file is damaged or incomplete."}},
                                          false};
             };
             world.model.run(world.images->offerList[0]);
             world.runBackground();
             picture();
         }},
        {"message", [](ConverterWorld& world, const std::function<void()>& picture) {
             world.pickAndSearch({"/p/a.mp4", "/p/b.wav"});
             picture();
         }},
    };
    const std::pair<const char*, QPalette> looks[] = {{"light", Appearance::light()}, {"dark", Appearance::dark()}};

    std::vector<QImage> pictures;
    for (const auto& [stageName, stage] : stages) {
        for (const auto& [lookName, palette] : looks) {
            SCOPED_TRACE(std::string(stageName) + " " + lookName);
            // Every picture gets its own world, so no choice or phase carries over. It is declared
            // before the window, so the view, a child of the window, is destroyed before the model
            // it refers to.
            ConverterWorld world;
            QWidget window;
            // Set on the window, the palette passes down to the view and its children.
            window.setPalette(palette);
            window.setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* view = new ConverterView(world.model, world.preferences, &window);
            layout->addWidget(view);
            window.show();
            bool pictured = false;
            stage(world, [&] {
                // The layouts settle on their next turns (the view's, then the window's), as in the panel.
                for (int turn = 0; turn < 3; ++turn) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                // The height for the width is asked after the layout requests are delivered;
                // before that it could be the height of the previous content.
                window.resize(ConverterView::panelWidth, view->heightForWidth(ConverterView::panelWidth));
                const QImage picture = window.grab().toImage();
                const QString file = outputFolder + QStringLiteral("/converter-%1-%2.png")
                                                        .arg(QLatin1String(stageName), QLatin1String(lookName));
                // ASSERT leaves just this lambda, not the test. pictured then stays false, and the
                // check after the stage fails as well.
                ASSERT_TRUE(writePicture(picture, file)) << file.toStdString();
                EXPECT_TRUE(inTheLookOf(picture, palette));
                pictures.push_back(picture);
                pictured = true;
            });
            // Catches a stage that returns without a picture, for example when the body of its run
            // isn't called.
            EXPECT_TRUE(pictured);
        }
    }
    // Eight stages in two looks give 16 pictures. A stage that fails to reach its phase would look
    // like another one, such as idle, and be caught here.
    EXPECT_TRUE(allDiffer(pictures)) << "each phase, in each look, shows differently";
}

} // namespace
} // namespace ostrel::test
