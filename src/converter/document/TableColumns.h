#pragma once

class QPaintDevice;
class QTextDocument;

namespace ostrel {

// Widens the columns of the document's tables that are laid out as shares of their table (a Word
// document's grid) to the longest word each column holds, where there is room for every column's
// longest word side by side. Left to itself, the layout makes a column as narrow as declared, down
// to its widest character, and breaks a longer word inside it. Columns wider than their words give
// up what a narrower one needs; a table too narrow for all its words grows, up to the width it is
// laid out in; a table whose words do not fit side by side in that width keeps its shares. Tables
// within tables are laid out in the width their cell leaves. `width`: the width the document is laid
// out in, in units of `device`, on which it is measured.
void keepColumnsAsWideAsTheirWords(QTextDocument& document, double width, const QPaintDevice& device);

} // namespace ostrel
