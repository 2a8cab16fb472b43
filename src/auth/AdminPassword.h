#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace varna {

// The administrator password that guards the dangerous operations. Only a
// salted, slow hash (PBKDF2-HMAC-SHA256) is ever kept, in memory and in a
// small file of the tool's own in the working directory; while that file is
// missing or unreadable the factory default applies.
class AdminPassword {
  public:
    static constexpr std::string_view kDefaultFile = "varna-admin.conf";
    static constexpr int kIterations = 200000;
    static constexpr int kMinIterations = 100000;

    explicit AdminPassword(std::string path = std::string(kDefaultFile));

    // Reads the file; without a usable one the default password is in force.
    // Matches reads it first when nothing has.
    void Load();
    // Exact, case-sensitive comparison of the typed bytes.
    bool Matches(std::string_view typed) const;
    // Keeps a fresh salted hash of the new password and writes the file;
    // false (and nothing changed) when the file cannot be written.
    bool Change(std::string_view newPassword);

    const std::string& Path() const { return path_; }

  private:
    static constexpr std::size_t kSaltBytes = 16;
    static constexpr std::size_t kHashBytes = 32;
    struct Record {
        int iterations = 0;
        std::array<std::uint8_t, kSaltBytes> salt{};
        std::array<std::uint8_t, kHashBytes> hash{};
    };
    static Record DefaultRecord();
    static bool Derive(std::string_view password, const Record& params,
                       std::array<std::uint8_t, kHashBytes>& out);
    bool ReadFile(Record& record) const;
    bool WriteFile(const Record& record) const;

    void LoadOnce() const;

    std::string path_;
    // Read on first use: start-up does not wait for the file.
    mutable Record record_;
    mutable bool loaded_ = false;
};

}  // namespace varna
