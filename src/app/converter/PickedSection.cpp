/*
 * Builds the widgets shown once files are picked and brings them in line with the model and the
 * preferences. The constructor makes everything but the pill rows, which showOffers builds
 * whenever the model's offers differ from those last shown. Control runs one way: a click changes
 * the model or a preference and leaves the widgets as they are, and refresh() then reads that
 * state back into them. The room for the note and the options is computed from the offers on show,
 * so it follows showOffers and is worked out again on a resize.
 */
#include "converter/PickedSection.h"

#include "converter/ChoiceButton.h"
#include "converter/ConverterHeader.h"
#include "converter/ConverterModel.h"
#include "converter/ConverterStyle.h"
#include "converter/LineLimitedText.h"
#include "converter/OptionRow.h"
#include "converter/SegmentedPicker.h"
#include "panel/PanelStyle.h"
#include "vocabulary/ConverterPreferences.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace ostrel {

namespace {

// Keeps the array's order, so a segment's index in the picker is also the index of its value in
// the same array; the `activated` handlers below rely on this.
template <typename Value, std::size_t N>
QStringList titles(const std::array<Value, N>& values) {
    QStringList result;
    for (const Value value : values) result.push_back(QString::fromUtf8(std::string(title(value))));
    return result;
}

// A value that is not in the array gives N: with three values the result is 3, which matches no
// segment, so the picker shows none selected.
template <typename Value, std::size_t N>
int indexOf(const std::array<Value, N>& values, Value value) {
    return static_cast<int>(std::find(values.begin(), values.end(), value) - values.begin());
}

// The font set here is also the one detailsHeight measures the offer notes with, through
// note_->font().
LineLimitedText* secondaryNote(const QString& name, QWidget* parent) {
    auto* note = new LineLimitedText(0, parent);
    note->setObjectName(name);
    note->setFont(ConverterStyle::font(11));
    ConverterStyle::useSecondaryText(*note);
    return note;
}

// A button filled with the accent colour, for the one action that matters most; disabled, it looks
// like any disabled button.
void makeProminent(QPushButton& button) {
    QPalette palette = button.palette();
    // A palette holds separate colours for each group. Inactive is set too, so the button keeps
    // its accent while its window is not the active one.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, PanelStyle::prominentFace(palette));
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    }
    button.setPalette(palette);
}

} // namespace

// Members are initialised in the order the header declares them, not the order written here. A
// parent must therefore be declared before its children: details_ before note_ and the option
// rows, sizeRow_ before sizePicker_, rows_ before rowsLayout_. The section holds no offers or
// texts from the model until the first refresh().
PickedSection::PickedSection(ConverterModel& model, Preferences& preferences, QWidget* parent)
    : QWidget(parent), model_(model), preferences_(preferences), header_(new ConverterHeader(this)),
      rows_(new QWidget(this)), rowsLayout_(new QVBoxLayout(rows_)), hint_(new QWidget(this)), details_(new QWidget(this)),
      note_(secondaryNote(QStringLiteral("offerNote"), details_)),
      sizeRow_(new OptionRow(QStringLiteral("Size"), details_)),
      sizePicker_(new SegmentedPicker(QStringLiteral("Size"), titles(allSVGScales), sizeRow_)),
      qualityRow_(new OptionRow(QStringLiteral("JPG quality"), details_)),
      qualityPicker_(new SegmentedPicker(QStringLiteral("JPG quality"), titles(allJPEGQualities), qualityRow_)),
      skipped_(secondaryNote(QStringLiteral("skippedNote"), this)),
      convert_(new QPushButton(QStringLiteral("Convert"), this)) {
    setObjectName(QStringLiteral("pickedSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    column->addWidget(header_);
    connect(header_->clearButton(), &QToolButton::clicked, this, [this] { model_.clear(); });

    rows_->setObjectName(QStringLiteral("offerRows"));
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(8);
    column->addWidget(rows_);

    hint_->setObjectName(QStringLiteral("loadingHint"));
    auto* hintRow = new QHBoxLayout(hint_);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(6);
    auto* spinner = new QProgressBar(hint_);
    // An empty range turns the bar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(28, 6);
    spinner->setAccessibleName(QStringLiteral("Reading the file\u2026"));
    auto* hintText = new QLabel(QStringLiteral("Reading the file\u2026"), hint_);
    hintText->setFont(ConverterStyle::font(11));
    ConverterStyle::useSecondaryText(*hintText);
    hintRow->addWidget(spinner);
    hintRow->addWidget(hintText);
    hintRow->addStretch(1);
    column->addWidget(hint_);

    details_->setObjectName(QStringLiteral("choiceDetails"));
    auto* details = new QVBoxLayout(details_);
    details->setContentsMargins(0, 0, 0, 0);
    // detailsHeight reads this spacing back from the layout, so the reserved height follows a
    // change made here.
    details->setSpacing(column->spacing());
    column->addWidget(details_);

    details->addWidget(note_);

    sizeRow_->setObjectName(QStringLiteral("sizeRow"));
    sizePicker_->setObjectName(QStringLiteral("sizePicker"));
    sizeRow_->add(sizePicker_);
    // Stores the preference and nothing else: the picker does not move its own selection, so the
    // highlight changes when refresh() reads the preference back.
    connect(sizePicker_, &SegmentedPicker::activated, this, [this](int index) {
        ConverterPreferences::setSVGScale(preferences_, allSVGScales.at(static_cast<std::size_t>(index)));
    });
    details->addWidget(sizeRow_);

    qualityRow_->setObjectName(QStringLiteral("qualityRow"));
    qualityPicker_->setObjectName(QStringLiteral("qualityPicker"));
    qualityRow_->add(qualityPicker_);
    connect(qualityPicker_, &SegmentedPicker::activated, this, [this](int index) {
        ConverterPreferences::setQuality(preferences_, allJPEGQualities.at(static_cast<std::size_t>(index)));
    });
    details->addWidget(qualityRow_);
    details->addStretch(1);  // the room kept for a taller choice stays below

    column->addWidget(skipped_);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    convert_->setObjectName(QStringLiteral("convertButton"));
    convert_->setFont(ConverterStyle::font(11));
    makeProminent(*convert_);
    // The button's enabled state dates from the last refresh(), so the model is asked again at the
    // click. The copy keeps the offer alive through run, whatever happens to the model's own
    // choice meanwhile.
    connect(convert_, &QPushButton::clicked, this, [this] {
        if (const auto chosen = model_.chosen()) model_.run(*chosen);
    });
    actions->addWidget(convert_);
    column->addLayout(actions);
}

bool PickedSection::refresh() {
    const auto& selection = model_.selection();
    header_->setContent(selection ? QString::fromStdString(selection->title()) : QString(), model_.thumbnail(),
                        model_.thumbnailIsPhoto());
    // Comes before the loop over pills_, which has to mark the pills of the current offers, and
    // before reserveDetails, which measures shownOffers_.
    const bool newRows = showOffers();
    const auto& chosen = model_.chosen();
    for (const auto& [offer, pill] : pills_) pill->setOn(chosen && *chosen == offer);

    hint_->setVisible(model_.showsLoadingHint());
    // Without a note the label is emptied and hidden, yet details_ keeps its height, so nothing
    // below it moves.
    const bool hasNote = chosen && chosen->note;
    note_->setText(hasNote ? QString::fromStdString(*chosen->note) : QString());
    note_->setVisible(hasNote);

    sizeRow_->setVisible(model_.usesSVGScale());
    // Set even while the row is hidden, so the row already shows the stored value when it appears.
    sizePicker_->setCurrentIndex(indexOf(allSVGScales, ConverterPreferences::svgScale(preferences_)));
    qualityRow_->setVisible(model_.usesQuality());
    qualityPicker_->setCurrentIndex(indexOf(allJPEGQualities, ConverterPreferences::quality(preferences_)));

    const auto skipped = model_.skippedNote();
    skipped_->setText(skipped ? QString::fromStdString(*skipped) : QString());
    skipped_->setVisible(skipped.has_value());

    convert_->setEnabled(chosen.has_value());
    reserveDetails();
    return newRows;
}

// A narrower section wraps the notes onto more lines, so the room depends on the width. Setting
// the height may cause another resize, but the same width gives the same height, so this settles.
void PickedSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reserveDetails();
}

void PickedSection::reserveDetails() {
    const int height = detailsHeight(width());
    details_->setFixedHeight(height);
    // Hidden at zero height, because the column would otherwise still put its spacing around an
    // empty widget.
    details_->setVisible(height > 0);
}

// Adds up the rows each possible choice would show and returns the largest sum. With a spacing of
// 8, a size row of 24 and a quality row of 24, an offer with a 30 high note and no quality takes
// 30 + 24 + 8 = 62, one with quality and no note 24 + 24 + 8 = 56, so 62 is kept for both.
int PickedSection::detailsHeight(int width) const {
    const auto heightOf = [width](const QWidget* row) {
        // heightForWidth is negative for a widget whose height does not depend on its width; the
        // size hint then decides.
        const int forWidth = row->heightForWidth(width);
        return forWidth >= 0 ? forWidth : row->sizeHint().height();
    };
    // The empty entry stands for no choice made, so options that show without one are counted as
    // well.
    std::vector<std::optional<ConversionOffer>> choices{std::nullopt};
    for (const ConversionOffer& offer : shownOffers_) choices.emplace_back(offer);
    // The scale row does not depend on the offer, nor the rows' own heights.
    const std::optional<int> sizeHeight = model_.usesSVGScale() ? std::optional(heightOf(sizeRow_)) : std::nullopt;
    const int qualityHeight = heightOf(qualityRow_);
    int tallest = 0;
    for (const auto& choice : choices) {
        std::vector<int> heights;
        if (choice && choice->note) {
            // Measured from the text, since note_ itself holds just the chosen offer's note.
            heights.push_back(LineLimitedText::heightFor(QString::fromStdString(*choice->note), note_->font(), width, 0));
        }
        if (sizeHeight) heights.push_back(*sizeHeight);
        if (model_.usesQuality(choice)) heights.push_back(qualityHeight);
        int height = 0;
        for (const int h : heights) height += h;
        // One gap fewer than rows: three rows have two gaps, 16 at a spacing of 8. The check for
        // empty matters because size() is unsigned and 0 - 1 would wrap round.
        if (!heights.empty()) height += details_->layout()->spacing() * static_cast<int>(heights.size() - 1);
        tallest = std::max(tallest, height);
    }
    return tallest;
}

// With equal offers the existing pills stay, and with them the keyboard focus one of them may
// have.
bool PickedSection::showOffers() {
    if (model_.offers() == shownOffers_) return false;
    shownOffers_ = model_.offers();
    // These pointers do not own the pills; they are dropped before the rows, which are the pills'
    // parents, go away.
    pills_.clear();
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        // Later: a pill may be the sender of the click that led here.
        item->widget()->hide();
        item->widget()->deleteLater();
        // takeAt hands the layout item over to the caller; deleting it leaves the widget alone.
        delete item;
    }
    for (const auto& row : model_.rows()) {
        auto* line = new OptionRow(QString::fromUtf8(std::string(title(row.group))), rows_);
        line->setObjectName(QStringLiteral("offerRow"));
        for (const ConversionOffer& offer : row.offers) {
            auto* pill = new ChoiceButton(QString::fromStdString(offer.title), line);
            pill->setObjectName(QStringLiteral("offer"));
            // The offer is captured by value, as the row it comes from does not outlive this loop.
            connect(pill, &ChoiceButton::clicked, this, [this, offer] { model_.choose(offer); });
            line->add(pill);
            pills_.emplace_back(offer, pill);
        }
        rowsLayout_->addWidget(line);
        // At once: a layout shows the widgets added to a visible parent only on its next turn.
        line->show();
    }
    rows_->setVisible(!pills_.empty());
    return true;
}

// The answer depends on the pills and the button state of the last refresh(), so call it after
// that.
QWidget* PickedSection::firstControl() const {
    if (!pills_.empty()) return pills_.front().second;
    return convert_->isEnabled() ? static_cast<QWidget*>(convert_) : header_->clearButton();
}

} // namespace ostrel
