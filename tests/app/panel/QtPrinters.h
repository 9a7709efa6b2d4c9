#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Qt's strings in test failures as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
