#pragma once

#include "clip/ClipSnapshot.h"
#include "clipboard/Pasteboard.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace ostrel {

// Puts converted files on the clipboard: one item per file with its file URL, and for a single PNG,
// TIFF, JPEG or HEIC image of at most 50 MiB also its bytes. The first item carries the restore
// marker, as every write of the program's own does, so capture never takes it for a copy by the
// user. Returns what was written without the marker, for the history to keep; absent, with the
// clipboard untouched, when there was nothing to write. Main thread only.
std::optional<ClipSnapshot> copyConvertedFiles(Pasteboard& pasteboard, const std::vector<std::filesystem::path>& files);

} // namespace ostrel
