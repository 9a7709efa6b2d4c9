// The converter view in each phase, offscreen: which controls it shows, whether they are enabled,
// what they say, and what clicking them does to the model and the preferences.
#include "converter/ConverterView.h"

#include "ConverterWorld.h"
#include "converter/ChoiceButton.h"
#include "converter/ConverterSections.h"
#include "converter/DropZone.h"
#include "converter/LineLimitedText.h"
#include "converter/OptionRow.h"
#include "converter/PickedSection.h"
#include "converter/SegmentedPicker.h"
#include "panel/PanelStyle.h"

#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using namespace std::chrono_literals;
using Phase = ConverterPhase;

// The widgets of this type and name that the view shows now.
template <typename Widget>
std::vector<Widget*> shown(const QWidget& view, const QString& name = {}) {
    // A null name matches widgets of any name. Visibility is asked relative to the view, so hidden
    // sections are left out, yet the check also works for a view that was itself not shown on
    // screen.
    std::vector<Widget*> result;
    for (Widget* widget : view.findChildren<Widget*>(name)) {
        if (widget->isVisibleTo(&view)) result.push_back(widget);
    }
    return result;
}

// Records a failure unless exactly one widget matches, and then still returns: null for none, the
// first for several. ASSERT can't be used in a function that returns a value, so a caller that
// needs to stop has to check the pointer.
template <typename Widget>
Widget* theOne(const QWidget& view, const QString& name) {
    const auto found = shown<Widget>(view, name);
    EXPECT_EQ(found.size(), 1u) << name.toStdString();
    return found.empty() ? nullptr : found.front();
}

// The titles come in the order of the widget tree, row by row, which can differ from the order of
// the offer list.
QStringList pillTitles(const QWidget& view) {
    QStringList titles;
    for (ChoiceButton* pill : shown<ChoiceButton>(view, QStringLiteral("offer"))) titles.push_back(pill->text());
    return titles;
}

// Comparing the result with a single name also proves that the other four sections are hidden.
std::vector<QString> shownSections(const QWidget& view) {
    std::vector<QString> names;
    for (const char* name : {"dropZone", "pickedSection", "workingSection", "finishedSection", "messageSection"}) {
        if (!shown<QWidget>(view, QString::fromLatin1(name)).empty()) names.emplace_back(QString::fromLatin1(name));
    }
    return names;
}

class ConverterViewTest : public ::testing::Test {
protected:
    ConverterViewTest() : view(world.model, world.preferences) {
        view.resize(ConverterView::panelWidth, 300);
        view.show();
    }

    // Looks through the shown pills anew on each call, so it finds what is there after the latest
    // change. A missing title is recorded as a failure and gives null.
    ChoiceButton* pill(const QString& title) const {
        for (ChoiceButton* candidate : shown<ChoiceButton>(view, QStringLiteral("offer"))) {
            if (candidate->text() == title) return candidate;
        }
        ADD_FAILURE() << "no pill " << title.toStdString();
        return nullptr;
    }

    // Brings the view's window to the front, so that its keyboard shortcuts apply.
    void activate() {
        // Without an active window Qt doesn't trigger window shortcuts, and key presses sent to
        // the view would do nothing. A failed wait ends just this helper; the test goes on.
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    // The order matters: the view is built from the world's model and preferences, so the world
    // must be constructed first and destroyed last.
    ConverterWorld world;
    ConverterModel& model = world.model;
    ConverterView view;
};

TEST_F(ConverterViewTest, IdleShowsTheDropZoneWhichFollowsADrag) {
    EXPECT_EQ(shownSections(view), std::vector<QString>{QStringLiteral("dropZone")});
    auto* zone = view.dropZone();
    EXPECT_EQ(zone->text(), QStringLiteral("Drop files to convert"));
    EXPECT_FALSE(zone->isTargeted());
    EXPECT_EQ(zone->height(), DropZone::zoneHeight);
    auto* choose = theOne<QPushButton>(view, QStringLiteral("chooseButton"));
    ASSERT_TRUE(choose);
    EXPECT_EQ(choose->text(), QStringLiteral("Choose\u2026"));
    EXPECT_TRUE(choose->isEnabled());
    // The policy is a set of flags. Masking accepts any policy that includes Tab, also one that
    // adds clicks.
    EXPECT_EQ(choose->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    // The view follows the model at once, so no events need to be processed before the texts are
    // read.
    model.setDropTargeted(true);
    EXPECT_EQ(zone->text(), QStringLiteral("Drop to convert"));
    EXPECT_TRUE(zone->isTargeted());
    model.setDropTargeted(false);
    EXPECT_EQ(zone->text(), QStringLiteral("Drop files to convert"));

    int asked = 0;
    // The completion is ignored, as if the panel stayed open, so the click can be counted without
    // a pick following.
    model.presentOpenPanel = [&](const ConverterModel::OpenPanelCompletion&) { ++asked; };
    choose->click();
    EXPECT_EQ(asked, 1);
}

TEST_F(ConverterViewTest, PickedWithASingleOfferShowsItChosenAndEnterConverts) {
    // A lone offer is chosen by the model itself, so its pill is on and Convert is enabled without
    // a click.
    world.images->offerList = {offerTo(ImageFormat::png)};
    world.pickAndSearch({"/p/holiday.jpg"});
    EXPECT_EQ(shownSections(view), std::vector<QString>{QStringLiteral("pickedSection")});
    EXPECT_EQ(theOne<LineLimitedText>(view, QStringLiteral("headerTitle"))->text(), QStringLiteral("holiday.jpg"));
    EXPECT_TRUE(theOne<QWidget>(view, QStringLiteral("headerImage"))) << "the file icon";
    auto* clear = theOne<QToolButton>(view, QStringLiteral("clearButton"));
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->toolTip(), QStringLiteral("Clear"));
    EXPECT_EQ(clear->accessibleName(), QStringLiteral("Clear"));

    const auto rows = shown<OptionRow>(view, QStringLiteral("offerRow"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->label(), QStringLiteral("Convert to"));
    EXPECT_EQ(pillTitles(view), QStringList{QStringLiteral("PNG")});
    EXPECT_TRUE(pill(QStringLiteral("PNG"))->isOn());
    auto* convert = theOne<QPushButton>(view, QStringLiteral("convertButton"));
    ASSERT_TRUE(convert);
    EXPECT_TRUE(convert->isEnabled());

    activate();
    // The key goes to the view and not to the button, so this checks the shortcut instead of the
    // button's own key handling.
    QTest::keyClick(&view, Qt::Key_Return);
    // The run has begun with 0 of 1 done, and stays there because the background work isn't run in
    // this test.
    EXPECT_EQ(model.phase(), Phase(Phase::Working{0, 1}));
    EXPECT_EQ(model.runningOffer(), offerTo(ImageFormat::png));
}

TEST_F(ConverterViewTest, PillsChooseAndUnchooseAndConvertWaitsForAChoice) {
    // The last argument is the note that appears under the rows while this offer is chosen.
    const ConversionOffer gif(Conversion::animatedGIF(), OfferGroup::combine, "Animated GIF",
                              "Each picture becomes one frame.");
    world.images->offerList = {offerTo(ImageFormat::jpeg, OfferGroup::eachTo), offerTo(ImageFormat::png, OfferGroup::eachTo),
                               offerUnder(5'000'000), offerUnder(2'000'000)};
    // The images-to-GIF place holds no fake here, so the image converter offers the combined one.
    world.images->offerList.push_back(gif);
    world.pickAndSearch({"/p/a.jpg", "/p/b.jpg"});

    std::vector<QString> labels;
    for (OptionRow* row : shown<OptionRow>(view, QStringLiteral("offerRow"))) labels.push_back(row->label());
    // Rows follow the groups, not the offer list: the GIF was added after the two size limits, but
    // its Combine row comes before theirs. The two "Each to" offers share one row.
    EXPECT_EQ(labels, (std::vector<QString>{QStringLiteral("Each to"), QStringLiteral("Combine"),
                                            QStringLiteral("Max file size")}));
    // Sizes are in decimal megabytes: 5,000,000 bytes give "5 MB".
    EXPECT_EQ(pillTitles(view), (QStringList{QStringLiteral("JPG"), QStringLiteral("PNG"), QStringLiteral("Animated GIF"),
                                             QStringLiteral("5 MB"), QStringLiteral("2 MB")}));
    auto* convert = theOne<QPushButton>(view, QStringLiteral("convertButton"));
    // With several offers nothing is chosen in advance, so Convert has to wait for a pill.
    EXPECT_FALSE(convert->isEnabled());
    activate();
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(model.phase(), Phase(Phase::Picked{})) << "Enter does nothing without a choice";

    pill(QStringLiteral("Animated GIF"))->click();
    EXPECT_EQ(model.chosen(), gif);
    EXPECT_TRUE(pill(QStringLiteral("Animated GIF"))->isOn());
    EXPECT_FALSE(pill(QStringLiteral("PNG"))->isOn());
    EXPECT_TRUE(convert->isEnabled());
    EXPECT_EQ(theOne<LineLimitedText>(view, QStringLiteral("offerNote"))->text(),
              QStringLiteral("Each picture becomes one frame."));

    // A second click on the chosen pill takes the choice back, which must also clear the note and
    // disable Convert again.
    pill(QStringLiteral("Animated GIF"))->click();
    EXPECT_FALSE(model.chosen());
    EXPECT_FALSE(pill(QStringLiteral("Animated GIF"))->isOn());
    EXPECT_FALSE(convert->isEnabled());
    EXPECT_TRUE(shown<QWidget>(view, QStringLiteral("offerNote")).empty()) << "the note goes with the choice";

    pill(QStringLiteral("PNG"))->click();
    convert->click();
    EXPECT_EQ(model.runningOffer(), offerTo(ImageFormat::png, OfferGroup::eachTo));
}

TEST_F(ConverterViewTest, ConvertStaysWhereItIsWhileNotesAndOptionsComeAndGoWithTheChoice) {
    // The note is long enough to wrap over several lines, so Convert would visibly move if no room
    // were kept for it.
    const ConversionOffer gif(Conversion::animatedGIF(), OfferGroup::combine, "Animated GIF",
                              "Each picture becomes one frame of the GIF, shown for half a second, at most 1200 pixels "
                              "wide, and the GIF loops for ever.");
    world.images->offerList = {offerTo(ImageFormat::jpeg, OfferGroup::eachTo), offerTo(ImageFormat::png, OfferGroup::eachTo), gif};
    world.pickAndSearch({"/p/a.png", "/p/b.png"});
    auto* convert = theOne<QPushButton>(view, QStringLiteral("convertButton"));
    ASSERT_NE(convert, nullptr);
    // The panel takes the height its content asks for, its top where it was.
    const auto place = [&] {
        QCoreApplication::sendPostedEvents();
        view.resize(ConverterView::panelWidth, view.heightForWidth(ConverterView::panelWidth));
        view.layout()->activate();
        return convert->mapTo(&view, QPoint(0, 0));
    };
    // Measured before any choice, while no note is shown.
    const QPoint start = place();
    // The clicks choose the GIF, take it back, then choose PNG, JPG and the GIF again. That covers
    // the note coming and going and the quality row, which PNG hides and JPG brings back.
    for (const QString& title : {QStringLiteral("Animated GIF"), QStringLiteral("Animated GIF"), QStringLiteral("PNG"),
                                QStringLiteral("JPG"), QStringLiteral("Animated GIF")}) {
        pill(title)->click();
        EXPECT_EQ(place(), start) << "after a click on " << title.toStdString();
    }
    // Without this, the positions would also agree if the note had simply not appeared.
    EXPECT_EQ(shown<QWidget>(view, QStringLiteral("offerNote")).size(), 1u) << "the note shows, in room kept for it";
}

TEST_F(ConverterViewTest, TheSizeAndQualityChoicesFollowTheSelectionAndEditThePreferences) {
    world.images->offerList = {offerTo(ImageFormat::jpeg, OfferGroup::eachTo), offerTo(ImageFormat::png, OfferGroup::eachTo)};
    // Both rows need a reason to show: the SVG brings the size row, and the JPG offer brings the
    // quality row.
    world.pickAndSearch({"/p/logo.svg", "/p/b.png"});
    auto* size = theOne<SegmentedPicker>(view, QStringLiteral("sizePicker"));
    auto* quality = theOne<SegmentedPicker>(view, QStringLiteral("qualityPicker"));
    ASSERT_TRUE(size && quality);
    EXPECT_EQ(size->accessibleName(), QStringLiteral("Size"));
    EXPECT_EQ(quality->accessibleName(), QStringLiteral("JPG quality"));
    QStringList sizes;
    for (int i = 0; i < size->count(); ++i) sizes.push_back(size->segment(i)->text());
    EXPECT_EQ(sizes, (QStringList{QStringLiteral("1\u00D7"), QStringLiteral("2\u00D7"), QStringLiteral("4\u00D7")}));
    // The scales 1, 2 and 4 sit at indexes 0, 1 and 2, so index 1 is 2× and a click on segment 2
    // stores 4.
    EXPECT_EQ(size->currentIndex(), 1) << "2× unless set";
    EXPECT_EQ(quality->currentIndex(), 1) << "Good unless set";

    size->segment(2)->click();
    EXPECT_EQ(world.preferences.svgScale(), 4);
    EXPECT_EQ(size->currentIndex(), 2);
    quality->segment(0)->click();
    EXPECT_EQ(world.preferences.converterQuality(), "best");
    EXPECT_TRUE(quality->segment(0)->isChecked());
    // The link works both ways: clicks write the preference, and a change made elsewhere moves the
    // picker. "best" is index 0 and "small" is index 2.
    world.preferences.setConverterQuality("small");  // from the settings window
    EXPECT_EQ(quality->currentIndex(), 2);

    // A chosen offer decides whether quality matters. The second click leaves no choice, and then
    // it is enough that JPG is among the offers.
    pill(QStringLiteral("PNG"))->click();
    EXPECT_TRUE(shown<QWidget>(view, QStringLiteral("qualityRow")).empty()) << "PNG has no quality";
    pill(QStringLiteral("PNG"))->click();
    EXPECT_EQ(shown<QWidget>(view, QStringLiteral("qualityRow")).size(), 1u) << "back while JPG is offered";

    world.pickAndSearch({"/p/b.png"});
    EXPECT_TRUE(shown<QWidget>(view, QStringLiteral("sizeRow")).empty()) << "no SVG, no size";
}

TEST_F(ConverterViewTest, ALongSearchShowsTheReadingHintInsteadOfRows) {
    world.images->offerList = {offerTo(ImageFormat::png)};
    // The steps of a pick are taken one by one here: detecting the kinds, then waiting while the
    // search for offers is still to run. The hint must not flash up at once, so it is absent first
    // and there after 400 ms.
    model.pick(fileURLs({"/p/a.jpg", "/p/notes.key"}));
    world.detect();
    EXPECT_TRUE(shown<QWidget>(view, QStringLiteral("loadingHint")).empty());
    world.scheduler.advance(400ms);
    EXPECT_EQ(shown<QWidget>(view, QStringLiteral("loadingHint")).size(), 1u);
    EXPECT_TRUE(pillTitles(view).isEmpty());
    EXPECT_FALSE(theOne<QPushButton>(view, QStringLiteral("convertButton"))->isEnabled());
    // The skipped file is known from detection, so its note doesn't wait for the offers.
    EXPECT_EQ(theOne<LineLimitedText>(view, QStringLiteral("skippedNote"))->text(),
              QStringLiteral("Skipped notes.key: can't convert those yet."));

    // Finishing the search replaces the hint with the pills.
    world.runBackground();
    EXPECT_TRUE(shown<QWidget>(view, QStringLiteral("loadingHint")).empty());
    EXPECT_EQ(pillTitles(view), QStringList{QStringLiteral("PNG")});
}

TEST_F(ConverterViewTest, WorkingShowsProgressAndCancelButNoClearButton) {
    world.images->offerList = {offerTo(ImageFormat::png, OfferGroup::eachTo)};
    world.pickAndSearch({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg"});
    QString titleAtStart;
    QString titleLater;
    int barLater = -1;
    bool stopAsked = false;
    // Runs in the middle of the conversion, when the working section is on show. It reads widgets
    // directly, so it relies on runBackground calling it on the test's own thread. What it sees is
    // kept in the variables above and compared after the run.
    world.images->body = [&](const std::vector<InputFile>&, const ProgressCallback& progress, std::stop_token stop) {
        titleAtStart = theOne<QLabel>(view, QStringLiteral("workingTitle"))->text();
        EXPECT_EQ(shownSections(view), std::vector<QString>{QStringLiteral("workingSection")});
        EXPECT_TRUE(shown<QToolButton>(view, QStringLiteral("clearButton")).empty());
        progress(3.2, 4);
        // Reports are queued, so the title and the bar change when they are delivered and not when
        // progress is called.
        ConverterWorld::deliverReports();
        titleLater = theOne<QLabel>(view, QStringLiteral("workingTitle"))->text();
        barLater = theOne<QProgressBar>(view, QStringLiteral("progressBar"))->value();
        // The click just requests a stop through the token. The body has to notice it and return,
        // here with the cancelled flag set.
        theOne<QPushButton>(view, QStringLiteral("cancelButton"))->click();
        stopAsked = stop.stop_requested();
        return ConversionOutcome{{}, {}, true};
    };
    theOne<QPushButton>(view, QStringLiteral("convertButton"))->click();
    world.runBackground();
    EXPECT_EQ(titleAtStart, QStringLiteral("Converting 1 of 4\u2026"));
    EXPECT_EQ(titleLater, QStringLiteral("Converting 4 of 4\u2026"));
    // 3.2 of 4 is 0.8 of the bar. Multiplying before dividing keeps the integer 8 / 10 from
    // becoming 0.
    EXPECT_EQ(barLater, WorkingSection::barSteps * 8 / 10);
    EXPECT_TRUE(stopAsked);
    // Cancelled with nothing saved gives the bare word, without a count.
    EXPECT_EQ(theOne<LineLimitedText>(view, QStringLiteral("summary"))->text(), QStringLiteral("Stopped"));
}

TEST_F(ConverterViewTest, FinishedShowsTheOutcomeAndItsActions) {
    struct Case {
        const char* name;
        ConversionOutcome outcome;
        std::string symbol;
        QColor colour;
        QString summary;
        std::optional<QString> failureLine;
    };
    const ConversionFailure damaged{"c.jpg", "The image can't be read."};
    // The check mark shows when anything was saved and the triangle when nothing was. Green is
    // kept for a run without failures; any failure turns the symbol orange.
    const Case cases[] = {
        {"all saved", {{"/out/a.png", "/out/b.png"}, {}, false}, "checkmark.circle.fill", PanelStyle::green,
         QStringLiteral("Saved 2 files in \u201Cout\u201D"), std::nullopt},
        {"saved and failed", {{"/out/a.png", "/out/b.png"}, {damaged}, false}, "checkmark.circle.fill",
         PanelStyle::orange, QStringLiteral("2 saved, 1 failed"),
         QStringLiteral("c.jpg: The image can't be read.")},
        {"nothing saved", {{}, {damaged, damaged}, false}, "exclamationmark.triangle.fill", PanelStyle::orange,
         QStringLiteral("Nothing saved"), QStringLiteral("c.jpg: The image can't be read. (and 1 more)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own world and view, because the clicks below change both. This view
        // isn't shown on screen, which is enough as visibility is asked relative to it.
        ConverterWorld fresh;
        ConverterView finishedView(fresh.model, fresh.preferences);
        finishedView.resize(ConverterView::panelWidth, 300);
        fresh.images->offerList = {offerTo(ImageFormat::png, OfferGroup::eachTo)};
        fresh.pickAndSearch({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
        fresh.images->body = [&](const std::vector<InputFile>&, const ProgressCallback&, std::stop_token) {
            return c.outcome;
        };
        fresh.model.run(fresh.images->offerList[0]);
        fresh.runBackground();

        EXPECT_EQ(shownSections(finishedView), std::vector<QString>{QStringLiteral("finishedSection")});
        FinishedSection* section = finishedView.finishedSection();
        EXPECT_EQ(section->symbol(), c.symbol);
        EXPECT_EQ(section->symbolColour(), c.colour);
        EXPECT_EQ(theOne<LineLimitedText>(finishedView, QStringLiteral("summary"))->text(), c.summary);
        const auto failures = shown<LineLimitedText>(finishedView, QStringLiteral("failureLine"));
        // No failure line on show counts as nullopt, so its absence and its text are checked in
        // one comparison.
        EXPECT_EQ(failures.empty() ? std::nullopt : std::optional(failures.front()->text()), c.failureLine);
        EXPECT_EQ(shown<QToolButton>(finishedView, QStringLiteral("clearButton")).size(), 1u);

        const bool saved = !c.outcome.saved.empty();
        EXPECT_EQ(shown<QPushButton>(finishedView, QStringLiteral("showButton")).size(), saved ? 1u : 0u);
        EXPECT_EQ(shown<QPushButton>(finishedView, QStringLiteral("copyButton")).size(), saved ? 1u : 0u);
        // With nothing saved both buttons are hidden, and looking them up with theOne would fail.
        if (!saved) continue;
        auto* show = theOne<QPushButton>(finishedView, QStringLiteral("showButton"));
        auto* copy = theOne<QPushButton>(finishedView, QStringLiteral("copyButton"));
        EXPECT_EQ(show->text(), QStringLiteral("Show in File Manager"));
        EXPECT_EQ(copy->text(), QStringLiteral("Copy"));
        EXPECT_TRUE(copy->isEnabled());
        show->click();
        // Both saved files go into a single request, not one for each.
        EXPECT_EQ(fresh.desktop.showRequests.size(), 1u);
        copy->click();
        // One copy holding both paths, in the order in which they were saved.
        EXPECT_EQ(fresh.copiedFiles, (std::vector<std::vector<std::filesystem::path>>{c.outcome.saved}));
        // The button itself confirms the copy, and is disabled so that a second click can't repeat
        // it.
        EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
        EXPECT_FALSE(copy->isEnabled());
    }
}

TEST_F(ConverterViewTest, AMessageShowsWhyAndItsClearButtonGoesBackToTheDropZone) {
    // The only file is unsupported, so the pick leads straight to a message instead of to rows.
    world.pickAndSearch({"/p/a.xyz"});
    EXPECT_EQ(shownSections(view), std::vector<QString>{QStringLiteral("messageSection")});
    EXPECT_EQ(theOne<LineLimitedText>(view, QStringLiteral("messageText"))->text(),
              QStringLiteral("Ostrel can't convert .xyz files yet."));
    theOne<QToolButton>(view, QStringLiteral("clearButton"))->click();
    EXPECT_EQ(model.phase(), Phase(Phase::Idle{}));
    EXPECT_EQ(shownSections(view), std::vector<QString>{QStringLiteral("dropZone")});
}

TEST_F(ConverterViewTest, KeyboardFocusFollowsTheConverterFromSectionToSection) {
    world.images->offerList = {offerTo(ImageFormat::png, OfferGroup::eachTo), offerTo(ImageFormat::jpeg, OfferGroup::eachTo)};
    activate();
    // The focus starts on a button that disappears with the drop zone, so it has to be handed on
    // when files are picked.
    view.dropZone()->chooseButton()->setFocus();
    world.pickAndSearch({"/p/a.jpg", "/p/b.jpg"});
    EXPECT_EQ(QApplication::focusWidget(), pill(QStringLiteral("PNG"))) << "the first pill";

    // Space on the focused pill chooses it; Tab reaches the next one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(model.chosen(), offerTo(ImageFormat::png, OfferGroup::eachTo));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), pill(QStringLiteral("JPG")));

    model.run(offerTo(ImageFormat::png, OfferGroup::eachTo));
    // The focused pill is hidden when the run begins; Cancel takes over so that the keyboard can
    // stop the run.
    EXPECT_EQ(QApplication::focusWidget(), view.workingSection()->cancelButton());
    world.runBackground();
    // This run saves nothing, so there is no Copy button and the focus falls to Clear.
    EXPECT_EQ(QApplication::focusWidget(), view.finishedSection()->clearButton()) << "nothing saved to copy";
}

} // namespace
} // namespace ostrel::test
