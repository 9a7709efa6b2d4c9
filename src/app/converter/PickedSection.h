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
// the preferences at once), the note on skipped files, and "Convert".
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

private:
    // Makes the rows of pills again when the offers changed; true when it did.
    bool showOffers();

    ConverterModel& model_;
    Preferences& preferences_;
    ConverterHeader* header_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
    std::vector<ConversionOffer> shownOffers_;
    std::vector<std::pair<ConversionOffer, ChoiceButton*>> pills_;
    QWidget* hint_;
    LineLimitedText* note_;
    OptionRow* sizeRow_;
    SegmentedPicker* sizePicker_;
    OptionRow* qualityRow_;
    SegmentedPicker* qualityPicker_;
    LineLimitedText* skipped_;
    QPushButton* convert_;
};

} // namespace ostrel
