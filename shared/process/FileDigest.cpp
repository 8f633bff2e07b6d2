/*
 * Feeds a file through OpenSSL's digest in chunks and returns the result as hexadecimal text.
 */
#include "shared/process/FileDigest.h"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <memory>
#include <unistd.h>

namespace sorvik {

std::optional<std::string> FileDigest::sha256(int fd)
{
    // The context is freed on each return path, including the early ones.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    std::array<char, 1 << 16> buffer;
    // pread from offset 0 leaves the descriptor's own offset alone, so it can still be executed as is.
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
        // A read interrupted by a signal is repeated at the same offset, so no bytes are skipped
        // or hashed twice.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        // Zero bytes means the end of the file; an empty file still gets a digest.
        if (n == 0)
            break;
        if (EVP_DigestUpdate(md.get(), buffer.data(), static_cast<std::size_t>(n)) != 1)
            return std::nullopt;
        offset += n;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(md.get(), digest.data(), &length) != 1)
        return std::nullopt;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: 0xA7 becomes "a7", so SHA-256's 32 bytes give 64 characters.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

} // namespace sorvik
