#pragma once

#include "base/Observers.h"
#include "vocabulary/ConversionOffer.h"

#include <QWidget>

#include <utility>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace ostrel {

class ChoiceButton;
class ConverterHeader;
class ConverterModel;
class LineLimitedText;
class OptionRow;
class Preferences;
class SegmentedPicker;

// The converter with files picked: the header, one row of pills per group of offers, the hint while
// the offers take long, the chosen offer's note, the SVG size and JPG quality choices (which edit
// the preferences at once), the note on skipped files, and "Convert". The note and the choices that
// come and go with the chosen offer keep the room the tallest choice needs, so "Convert" stays put.
class PickedSection final : public QWidget {
    Q_OBJECT

public:
    PickedSection(ConverterModel& model, Preferences& preferences, QWidget* parent = nullptr);

    // Shows what the model and the preferences hold now. True when the offers' rows were made anew.
    bool refresh();

    ConverterHeader* header() const { return header_; }
    QPushButton* convertButton() const { return convert_; }
    // The control that takes the keyboard focus when the section appears.
    QWidget* firstControl() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Makes the rows of pills again when the offers changed; true when it did.
    bool showOffers();
    // Keeps the room `detailsHeight` says at the section's width.
    void reserveDetails();
    // The height the chosen offer's note and the options take at `width` for the choice that needs
    // the most of the offers shown: kept for them whatever the choice, so that "Convert" stays where
    // it is as the choice changes.
    int detailsHeight(int width) const;

    ConverterModel& model_;
    Preferences& preferences_;
    ConverterHeader* header_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    std::vector<ConversionOffer> shownOffers_;
    std::vector<std::pair<ConversionOffer, ChoiceButton*>> pills_;
    QWidget* hint_;
    QWidget* details_;  // the note and the options that follow the choice
    LineLimitedText* note_;
    OptionRow* sizeRow_;
    SegmentedPicker* sizePicker_;
    OptionRow* qualityRow_;
    SegmentedPicker* qualityPicker_;
    LineLimitedText* skipped_;
    QPushButton* convert_;
};

} // namespace ostrel
