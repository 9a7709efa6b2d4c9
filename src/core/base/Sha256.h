#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace ostrel {

// An incremental SHA-256 digest (OpenSSL EVP).
class Sha256 {
public:
    Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    ~Sha256();

    Sha256& update(const void* data, std::size_t count);
    Sha256& update(std::string_view bytes) { return update(bytes.data(), bytes.size()); }

    // The 32 bytes of the digest; the object takes no more input afterwards.
    std::array<std::uint8_t, 32> finish();

    // The digest as 64 lower-case hexadecimal digits.
    std::string finishHex();

private:
    evp_md_ctx_st* context_;
};

} // namespace ostrel
