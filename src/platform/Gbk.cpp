#include "Gbk.h"

#include <iconv.h>

#include <cerrno>

namespace varna::gbk {
namespace {

// RAII over one iconv descriptor. Descriptors are not thread-safe and each
// open looks the converter up again, so every thread keeps one per direction;
// Run() starts from the initial shift state.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole input; a sequence that cannot be converted costs the
    // bytes skip() says and produces `replacement`.
    using SkipFn = std::size_t (*)(const char* p, std::size_t left);
    std::string Run(std::string_view in, SkipFn skip, std::string_view replacement) {
        std::string out;
        // If the descriptor could not be opened the result is empty, whatever the input.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[256];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst - buffer);
            if (r == static_cast<std::size_t>(-1)) {
                // The buffer is full, not the input bad: iconv has moved src past what it
                // converted, so the loop goes on from there. 300 ASCII bytes to UTF-8 take two
                // rounds, of 256 and 44.
                if (errno == E2BIG) continue;
                std::size_t n = skip(src, srcLeft);
                // At least one byte is given up and never more than is left, so the loop ends and
                // srcLeft cannot wrap below zero.
                if (n == 0 || n > srcLeft) n = srcLeft < 1 ? 0 : 1;
                src += n;
                srcLeft -= n;
                out.append(replacement);
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        return out;
    }

  private:
    iconv_t cd_;
};

// One whole character is replaced, not each of its bytes.
std::size_t SkipUtf8(const char* p, std::size_t left) {
    // F0 9F 98 80 yields 4 and so a single '?'; a sequence cut short or with a wrong continuation
    // byte yields 1, so the bytes after it are looked at anew.
    const auto lead = static_cast<unsigned char>(p[0]);
    std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (n > left) return 1;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
    return n;
}

std::size_t SkipGbk(const char* p, std::size_t left) {
    return IsLeadByte(static_cast<unsigned char>(p[0])) && left >= 2 ? 2 : 1;
}

std::size_t SkipUtf16(const char* p, std::size_t left) {
    const unsigned unit = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8;
    return unit >= 0xD800 && unit < 0xDC00 && left >= 4 ? 4 : 2;
}

constexpr char16_t kQuestionUtf16[] = u"?";
const std::string_view kQuestionUtf16Bytes(reinterpret_cast<const char*>(kQuestionUtf16), 2);

}  // namespace

std::string FromUtf8(std::string_view utf8) {
    thread_local Converter converter("GBK", "UTF-8");
    return converter.Run(utf8, SkipUtf8, "?");
}

std::string ToUtf8(std::string_view gbk) {
    thread_local Converter converter("UTF-8", "GBK");
    return converter.Run(gbk, SkipGbk, "?");
}

std::u16string ToUtf16(std::string_view gbk) {
    thread_local Converter converter("UTF-16LE", "GBK");
    const std::string bytes = converter.Run(gbk, SkipGbk, kQuestionUtf16Bytes);
    std::u16string out(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return out;
}

std::string FromUtf16(std::u16string_view utf16) {
    std::string bytes;
    bytes.reserve(utf16.size() * 2);
    for (char16_t c : utf16) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    thread_local Converter converter("GBK", "UTF-16LE");
    return converter.Run(bytes, SkipUtf16, "?");
}

NameFault CheckName(std::string_view utf8) {
    const std::string gbkName = FromUtf8(utf8);
    if (ToUtf8(gbkName) != utf8) return NameFault::NotInGbk;
    if (gbkName.size() > kMaxNameBytes) return NameFault::TooLong;
    constexpr unsigned char kFirstPrintable = 0x20;
    constexpr unsigned char kDelete = 0x7F;
    for (unsigned char c : utf8) {
        if (c < kFirstPrintable || c == kDelete) return NameFault::ControlCharacter;
    }
    return NameFault::None;
}

std::size_t CharLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    if (IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()) return 2;
    return 1;
}

std::size_t SnapToCharStart(std::string_view text, std::size_t pos) {
    if (pos > text.size()) pos = text.size();
    // Walks from the start because a second byte may itself lie in the lead-byte range, so looking
    // back from pos cannot tell. In C4 E3 41, pos 1 gives 0 and pos 2 stays 2.
    std::size_t i = 0;
    while (i < pos) {
        const std::size_t n = CharLength(text, i);
        if (i + n > pos) return i;
        i += n;
    }
    return i;
}

std::size_t PreviousCharStart(std::string_view text, std::size_t pos) {
    if (pos == 0) return 0;
    return SnapToCharStart(text, pos - 1);
}

}  // namespace varna::gbk
