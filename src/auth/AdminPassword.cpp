/*
 * Checks and changes a password through salted PBKDF2 hashes. Matches first has LoadOnce fill
 * record_, from the file through ReadFile or else from the built-in default, then derives a hash
 * from the typed bytes with that record's salt and iteration count and compares the two. Change
 * draws a new salt, derives, writes the file and only then replaces record_, so a failure on the
 * way leaves the old password in force. The loaded_ flag keeps the file from being read again
 * until Load asks for it.
 */
#include "AdminPassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace varna {
namespace {

constexpr std::string_view kAlgorithm = "pbkdf2-sha256";
constexpr int kMaxIterations = 100000000;

// Salt and hash of the factory default password, so that its text appears
// nowhere in the program.
constexpr std::string_view kDefaultSaltHex = "a9ecb261b5c530289504b5ce4145e342";
constexpr std::string_view kDefaultHashHex =
    "35766122f330b93bfda0a52c205b4d1f8345f18a646b2aa016c753c2db9b3a93";
// Belongs to the salt and hash above: changed alone, it would make the factory password stop
// matching.
constexpr int kDefaultIterations = 200000;

// Takes exactly two digits a byte, in either case. A bad digit stops it half way, with the bytes
// before it already written, so out is of use only after true.
template <std::size_t N>
bool FromHex(std::string_view hex, std::array<std::uint8_t, N>& out) {
    if (hex.size() != 2 * N) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < N; ++i) {
        const int hi = nibble(hex[2 * i]);
        const int lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return true;
}

template <std::size_t N>
std::string ToHex(const std::array<std::uint8_t, N>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : bytes) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

}  // namespace

AdminPassword::AdminPassword(std::string path) : path_(std::move(path)) {
    record_ = DefaultRecord();
}

AdminPassword::Record AdminPassword::DefaultRecord() {
    Record r;
    r.iterations = kDefaultIterations;
    FromHex(kDefaultSaltHex, r.salt);
    FromHex(kDefaultHashHex, r.hash);
    return r;
}

// Uses only the salt and iterations of params, not its hash, which lets Change pass the hash of
// the same record as out.
bool AdminPassword::Derive(std::string_view password, const Record& params,
                           std::array<std::uint8_t, kHashBytes>& out) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), params.salt.data(),
                             static_cast<int>(params.salt.size()), params.iterations, EVP_sha256(),
                             static_cast<int>(out.size()), out.data()) == 1;
}

void AdminPassword::Load() {
    loaded_ = false;
    LoadOnce();
}

void AdminPassword::LoadOnce() const {
    if (loaded_) return;
    Record r;
    // Whoever can damage the file can also delete it, so falling back to the
    // default on a bad file gives nothing away.
    record_ = ReadFile(r) ? r : DefaultRecord();
    loaded_ = true;
}

bool AdminPassword::Matches(std::string_view typed) const {
    LoadOnce();
    std::array<std::uint8_t, kHashBytes> derived{};
    if (!Derive(typed, record_, derived)) return false;
    // CRYPTO_memcmp takes the same time wherever the first difference lies, so the time tells
    // nothing about how much of the hash agreed.
    return CRYPTO_memcmp(derived.data(), record_.hash.data(), kHashBytes) == 0;
}

bool AdminPassword::Change(std::string_view newPassword) {
    Record r;
    r.iterations = kIterations;
    if (RAND_bytes(r.salt.data(), static_cast<int>(r.salt.size())) != 1) return false;
    if (!Derive(newPassword, r, r.hash)) return false;
    if (!WriteFile(r)) return false;
    record_ = r;
    loaded_ = true;
    return true;
}

bool AdminPassword::ReadFile(Record& record) const {
    std::ifstream in(path_);
    if (!in) return false;
    bool haveAlgorithm = false, haveSalt = false, haveHash = false;
    // Zero lies below kMinIterations, so a file without this key fails the last check.
    record.iterations = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) return false;
        const std::string_view key = std::string_view(line).substr(0, eq);
        const std::string_view value = std::string_view(line).substr(eq + 1);
        if (key == "algorithm") {
            haveAlgorithm = value == kAlgorithm;
        } else if (key == "iterations") {
            // Nine digits give at most 999999999, which fits an int, so std::stoi cannot throw
            // here.
            if (value.empty() || value.size() > 9 ||
                value.find_first_not_of("0123456789") != std::string_view::npos) {
                return false;
            }
            record.iterations = std::stoi(std::string(value));
        } else if (key == "salt") {
            haveSalt = FromHex(value, record.salt);
        } else if (key == "hash") {
            haveHash = FromHex(value, record.hash);
        }
    }
    return haveAlgorithm && haveSalt && haveHash && record.iterations >= kMinIterations &&
           record.iterations <= kMaxIterations;
}

bool AdminPassword::WriteFile(const Record& record) const {
    std::ostringstream text;
    text << "# Administrator password of the configuration tool: a salted hash only.\n"
         << "algorithm=" << kAlgorithm << "\n"
         << "iterations=" << record.iterations << "\n"
         << "salt=" << ToHex(record.salt) << "\n"
         << "hash=" << ToHex(record.hash) << "\n";
    // Written aside and renamed over the old file, so a failed write never
    // leaves half a record behind.
    const std::string temp = path_ + ".new";
    {
        // A file created under this mask is open to its owner alone: 0666 without 077 is 0600. The
        // mask belongs to the whole process, so it is put back right after the open.
        const mode_t previous = umask(077);
        std::ofstream out(temp, std::ios::trunc);
        umask(previous);
        if (!out) return false;
        out << text.str();
        // Flushed before the check, so that a full disk is noticed here; the end of the block then
        // closes the file before the rename.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path_.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace varna
