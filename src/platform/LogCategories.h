#pragma once

#include <QLoggingCategory>

namespace ostrel {

// One logging category per area. Warnings are printed by default and nothing else; more can be
// switched on for a run with QT_LOGGING_RULES, e.g. QT_LOGGING_RULES="ostrel.*.debug=true".
Q_DECLARE_LOGGING_CATEGORY(logCapture)  // "ostrel.capture": reading the clipboard, capture rules
Q_DECLARE_LOGGING_CATEGORY(logStore)    // "ostrel.store": the history database and its files
Q_DECLARE_LOGGING_CATEGORY(logPaste)    // "ostrel.paste": writing the clipboard, keystrokes, triggers
Q_DECLARE_LOGGING_CATEGORY(logConvert)  // "ostrel.convert": file conversions
Q_DECLARE_LOGGING_CATEGORY(logPanel)    // "ostrel.panel": what the history panel shows, at debug level
Q_DECLARE_LOGGING_CATEGORY(logMemory)   // "ostrel.memory": the memory check's actions on other programs

}  // namespace ostrel
