#pragma once

#include <QStringDecoder>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// XML text that arrives in pieces, given on in UTF-8: text in UTF-16 or UTF-32 (by its byte-order mark
// or its first "<") or declared as Latin-1 is converted as it comes, as the XML parser would read it
// whole; other text passes through untouched.
class XMLInUTF8 {
public:
    // The text's next piece; empty at its end. A piece stays valid until the next call.
    using Source = std::function<std::string_view()>;

    explicit XMLInUTF8(Source bytes) : bytes_(std::move(bytes)) {}

    // The next piece in UTF-8, valid until the next call; empty at the end. Throws
    // ConversionError::unreadableDocument when the text is not in its encoding.
    std::string_view next();

private:
    // Reads the first bytes, enough to find the encoding.
    std::string_view start();
    std::string_view converted(std::string_view bytes);
    std::string_view inUTF8(const QString& text);

    Source bytes_;
    bool started_ = false;
    std::optional<QStringDecoder> decoder_;  // absent for text in UTF-8
    QString held_;  // a high surrogate that ended the last piece, whose pair comes with the next
    std::string piece_;
};

} // namespace ostrel
