#pragma once

#include <string_view>
#include <vector>

namespace ostrel {

// A uniform type identifier with the tags that name it and the types it directly conforms to.
// Extensions are lower case without their dot; MIME types are lower case.
struct UniformType {
    std::string_view identifier;
    std::vector<std::string_view> parents;
    std::vector<std::string_view> extensions;
    std::vector<std::string_view> mimeTypes;
};

} // namespace ostrel
