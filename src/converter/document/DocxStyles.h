#pragma once

#include "document/DocxBorders.h"
#include "document/DocxProperties.h"

#include <QTextListFormat>

#include <map>
#include <optional>
#include <string>

namespace ostrel {

// The styles, list definitions and theme fonts of a Word document, resolved so that each paragraph
// and run can ask for its properties: document defaults, then the style and the styles it is based
// on, then what the paragraph or run states itself.
class DocxStyles {
public:
    DocxStyles() = default;

    // Any of the parts may be absent or not well-formed XML; what cannot be read counts as unstated.
    static DocxStyles parse(const std::optional<std::string>& stylesXML, const std::optional<std::string>& numberingXML,
                            const std::optional<std::string>& themeXML);

    // The properties of a paragraph that states `own`: defaults, its style (or the default paragraph
    // style), then its own.
    ParagraphProperties paragraph(const ParagraphProperties& own) const;

    // The properties of a run in a paragraph of `paragraph` properties (as `paragraph` resolved them)
    // with character style `characterStyle` and its own properties.
    RunProperties run(const ParagraphProperties& paragraph, const std::optional<QString>& characterStyle,
                      const RunProperties& own) const;

    // The list style of level `level` of list `numberingId`; absent when the document defines none
    // or the level is not numbered.
    std::optional<QTextListFormat::Style> listStyle(int numberingId, int level) const;

    // The borders table style `styleId` declares, over those of the styles it is based on; with no
    // style named, those of the document's default table style. Nothing is declared where the
    // document has no such style.
    DocxBorders tableBorders(const std::optional<QString>& styleId) const;

    const ThemeFonts& themeFonts() const { return theme_; }

private:
    struct Style {
        std::optional<QString> basedOn;
        ParagraphProperties paragraph;  // with the style's run properties as its mark
        DocxBorders tableBorders;       // those of a table style
    };

    // One part of the style (its paragraph properties, its table borders) with the same part of its
    // ancestors laid under it.
    template <typename Part>
    Part resolved(const QString& id, Part Style::*part, int depth = 0) const;

    ParagraphProperties defaults_;
    std::map<QString, Style> styles_;
    std::optional<QString> defaultParagraphStyle_;
    std::optional<QString> defaultTableStyle_;
    std::map<int, int> abstractOfList_;
    std::map<std::pair<int, int>, std::optional<QTextListFormat::Style>> levels_;  // (abstract id, level)
    ThemeFonts theme_;
};

} // namespace ostrel
