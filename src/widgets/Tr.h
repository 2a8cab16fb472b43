#pragma once

#include <string>
#include <string_view>
#include <utility>

// The window's texts in the chosen language. Sources are written in Chinese
// (UTF-8) and shown byte for byte as before while Chinese is chosen; the
// English table is built from translations/ by lupdate/lrelease and embedded.
// The panels draw GBK and the dialogs take UTF-8, so the conversion from the
// translation's Unicode happens here and nowhere else.
//
// lupdate takes VARNA_TR / VARNA_TR_UTF8 / VARNA_TR_NOOP and tr::TrText as
// it takes QT_TRANSLATE_NOOP (the aliases in src/widgets/CMakeLists.txt and
// scripts/check-translations): the first argument is the context, the second
// the Chinese text.
#define VARNA_TR(context, text) ::varna::tr::Gbk(context, text)
#define VARNA_TR_UTF8(context, text) ::varna::tr::Utf8(context, text)
// Marks a text kept in a table; translate it where it is used with Gbk/Utf8.
#define VARNA_TR_NOOP(context, text) text

namespace varna::tr {

enum class Language {
    Invalid = 0,
    Chinese,  // the source texts, the default
    English,
};

// Makes a language current for every later lookup; false (Chinese kept)
// when the language's table is missing.
bool Use(Language language);
Language Current();

// The text in the current language: GBK for the canvas, UTF-8 for dialogs.
std::string Gbk(const char* context, const char* chinese);
std::string Utf8(const char* context, const char* chinese);
std::string Gbk(const char* context, std::string_view chinese);
std::string Utf8(const char* context, std::string_view chinese);

// A text a panel keeps as a member: looked up again after each switch of
// language, so what was set up once still follows the choice at once.
class TrText {
  public:
    TrText() = default;
    TrText(const char* context, const char* chinese) : context_(context), chinese_(chinese) {}
    // A text that is no translation (a name, a number): shown as it is.
    TrText(std::string gbk)
        : context_(nullptr), gbk_(std::move(gbk)) {}  // NOLINT: implicit on purpose
    const std::string& Gbk() const;
    operator std::string_view() const { return Gbk(); }    // NOLINT: implicit on purpose
    operator const std::string&() const { return Gbk(); }  // NOLINT: implicit on purpose
    bool empty() const { return Gbk().empty(); }
    friend bool operator==(const TrText& a, std::string_view b) { return a.Gbk() == b; }
    friend std::string operator+(const TrText& a, const std::string& b) { return a.Gbk() + b; }
    friend std::string operator+(const std::string& a, const TrText& b) { return a + b.Gbk(); }
    friend std::string operator+(const TrText& a, const char* b) { return a.Gbk() + b; }
    friend std::string operator+(const TrText& a, const TrText& b) { return a.Gbk() + b.Gbk(); }

  private:
    const char* context_ = "";
    const char* chinese_ = "";
    mutable std::string gbk_;
    mutable int generation_ = -1;
};

// Counts the switches of language.
int Generation();

// The choice is kept in a small file beside the password file. A missing or
// unreadable file means Chinese.
inline constexpr std::string_view kDefaultFile = "varna-language.conf";
Language ReadLanguage(const std::string& path);
bool WriteLanguage(const std::string& path, Language language);

}  // namespace varna::tr
