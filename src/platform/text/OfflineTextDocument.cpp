/*
 * Answers each resource request with an invalid QVariant, without calling QTextDocument's own
 * loader.
 */
#include "text/OfflineTextDocument.h"

namespace ostrel {

QVariant OfflineTextDocument::loadResource(int, const QUrl&) { return {}; }

} // namespace ostrel
