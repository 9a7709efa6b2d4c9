/*
 * Inflates an open entry into one reused buffer, charging each piece to the entry's allowance and
 * the shared budget before handing it out; reaching the end closes the entry, and later calls
 * return empty.
 */
#include "document/ZipEntryStream.h"

#include "vocabulary/ConversionError.h"

#include <zip.h>

namespace ostrel {

ZipEntryStream::ZipEntryStream(std::shared_ptr<zip_t> archive, zip_file_t* entry, std::size_t maxBytes,
                               std::shared_ptr<std::size_t> budget)
    : archive_(std::move(archive)),
      entry_(entry, zip_fclose),
      left_(maxBytes),
      budget_(std::move(budget)),
      piece_(std::make_unique<char[]>(pieceBytes)) {}

std::string_view ZipEntryStream::next() {
    if (!entry_) return {};
    const zip_int64_t count = zip_fread(entry_.get(), piece_.get(), pieceBytes);
    if (count < 0) throw ConversionError::unreadableDocument();
    const auto bytes = static_cast<std::size_t>(count);
    // Checked before subtracting, because both counters are unsigned and would wrap.
    if (bytes > left_ || bytes > *budget_) throw ConversionError::unreadableDocument();
    left_ -= bytes;
    *budget_ -= bytes;
    // Ownership is released first: zip_fclose frees the entry even when it reports an error.
    if (bytes == 0) {
        // A damaged entry shows here, in its checksum.
        if (zip_fclose(entry_.release()) != 0) throw ConversionError::unreadableDocument();
    }
    return {piece_.get(), bytes};
}

} // namespace ostrel
