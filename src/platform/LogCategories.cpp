/*
 * Defines the logging categories that the header declares; QtWarningMsg is the lowest severity
 * each prints unless logging rules change it.
 */
#include "LogCategories.h"

namespace ostrel {

Q_LOGGING_CATEGORY(logCapture, "ostrel.capture", QtWarningMsg)
Q_LOGGING_CATEGORY(logStore, "ostrel.store", QtWarningMsg)
Q_LOGGING_CATEGORY(logPaste, "ostrel.paste", QtWarningMsg)
Q_LOGGING_CATEGORY(logConvert, "ostrel.convert", QtWarningMsg)
Q_LOGGING_CATEGORY(logPanel, "ostrel.panel", QtWarningMsg)
Q_LOGGING_CATEGORY(logMemory, "ostrel.memory", QtWarningMsg)

}  // namespace ostrel
