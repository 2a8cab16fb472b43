/*
 * Looks up texts for the chosen language and keeps that choice in file-level state: the current
 * language, the installed translator and a switch counter. Use changes all three; the lookups read
 * the language, and TrText compares the counter with its own copy to learn that its cached text is
 * stale. ReadLanguage and WriteLanguage only turn the choice into one word in a file and back;
 * neither switches the language.
 */
#include "widgets/Tr.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>
#include <fstream>
#include <memory>

#include "platform/Gbk.h"

namespace varna::tr {
namespace {

// Where qt_add_translations puts the embedded tables.
constexpr char kEnglishTable[] = ":/i18n/varna_en.qm";
constexpr std::string_view kChineseWord = "zh";
constexpr std::string_view kEnglishWord = "en";

Language current = Language::Chinese;
int generation = 0;
std::unique_ptr<QTranslator> translator;

QString Lookup(const char* context, const char* chinese) {
    return QCoreApplication::translate(context, chinese);
}

}  // namespace

bool Use(Language language) {
    if (language == Language::English) {
        auto table = std::make_unique<QTranslator>();
        // The new table is loaded before the old one is touched, so a failed load leaves language,
        // translator and counter as they were.
        if (!table->load(QString::fromLatin1(kEnglishTable))) return false;
        if (translator) QCoreApplication::removeTranslator(translator.get());
        translator = std::move(table);
        QCoreApplication::installTranslator(translator.get());
        current = Language::English;
        ++generation;
        return true;
    }
    if (translator) QCoreApplication::removeTranslator(translator.get());
    translator.reset();
    current = Language::Chinese;
    ++generation;
    return true;
}

Language Current() {
    return current;
}

std::string Gbk(const char* context, const char* chinese) {
    // Chinese is the source itself: no trip through the translator, so the
    // bytes are exactly those the window always drew.
    if (current == Language::Chinese) return gbk::FromUtf8(chinese);
    return gbk::FromUtf16(Lookup(context, chinese).toStdU16String());
}

std::string Utf8(const char* context, const char* chinese) {
    if (current == Language::Chinese) return chinese;
    return Lookup(context, chinese).toStdString();
}

int Generation() {
    return generation;
}

const std::string& TrText::Gbk() const {
    // A null context marks a ready-made text, which is never looked up. generation_ starts at -1
    // and the counter at 0, so the first call does look up.
    if (context_ != nullptr && generation_ != generation) {
        gbk_ = tr::Gbk(context_, chinese_);
        generation_ = generation;
    }
    return gbk_;
}

std::string Gbk(const char* context, std::string_view chinese) {
    return Gbk(context, std::string(chinese).c_str());
}

std::string Utf8(const char* context, std::string_view chinese) {
    return Utf8(context, std::string(chinese).c_str());
}

Language ReadLanguage(const std::string& path) {
    std::ifstream in(path);
    std::string word;
    if (!(in >> word)) return Language::Chinese;
    return word == kEnglishWord ? Language::English : Language::Chinese;
}

bool WriteLanguage(const std::string& path, Language language) {
    std::ofstream out(path, std::ios::trunc);
    out << (language == Language::English ? kEnglishWord : kChineseWord) << '\n';
    // Closing flushes the buffer, so a write that fails only then still shows in the result.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace varna::tr
