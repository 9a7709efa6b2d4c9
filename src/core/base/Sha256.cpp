/*
 * Computes a SHA-256 digest piece by piece over an OpenSSL context that the object owns from
 * construction to destruction. Input goes in through update, then one call to finish or finishHex
 * ends the computation; failures reported by OpenSSL become exceptions.
 */
#include "base/Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace ostrel {

namespace {

void check(int result, const char* what) {
    if (result != 1) throw std::runtime_error(std::string("SHA-256: ") + what + " failed");
}

} // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr) throw std::bad_alloc();
    if (EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
        // The destructor does not run when a constructor throws, so the context has to be freed
        // here.
        EVP_MD_CTX_free(context_);
        throw std::runtime_error("SHA-256: initialisation failed");
    }
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

Sha256& Sha256::update(const void* data, std::size_t count) {
    // An empty view may carry a null pointer, which is not passed on.
    if (count > 0) check(EVP_DigestUpdate(context_, data, count), "update");
    return *this;
}

std::array<std::uint8_t, 32> Sha256::finish() {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    check(EVP_DigestFinal_ex(context_, digest.data(), &length), "finish");
    return digest;
}

std::string Sha256::finishHex() {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (const auto byte : finish()) {
        // High half first: the byte 0xa7 becomes "a7".
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0f]);
    }
    return hex;
}

} // namespace ostrel
