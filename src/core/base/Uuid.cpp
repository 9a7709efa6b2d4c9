/*
 * Produces random UUID text; the 37-byte buffer holds 36 characters and the terminating zero,
 * which is left out of the result.
 */
#include "base/Uuid.h"

#include <uuid/uuid.h>

namespace ostrel {

std::string newUuidString() {
    uuid_t uuid;
    uuid_generate_random(uuid);
    char text[37];
    uuid_unparse_upper(uuid, text);
    return std::string(text, 36);
}

} // namespace ostrel
