/*
 * Turns calendar file text and typed search words into the same folded form, so that the index and
 * a query can be compared word by word. On the index's side, SearchableTextOf joins the file's
 * continued lines, picks the searched properties out of its events and folds them in one go;
 * WordsOf then splits that text again to find its long words. On the query's side, SearchTerms
 * folds and splits what the user typed. Both sides go through Fold and IsWordCharacter, so a
 * change to either alters what the rows already written would match. Nothing here keeps state of
 * its own.
 */
#include "platform/pim/search_text.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>

namespace device::pim {
namespace {

// Decomposing first makes an accent a character of its own that the loop can drop: "É" becomes "E"
// and U+0301, then "E", then "e". Case folding can lengthen the text, as "ß" becomes "ss". When
// ICU cannot normalise, the text goes on as it came, so precomposed letters keep their accents.
icu::UnicodeString Fold(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposed = U_SUCCESS(status) ? decompose->normalize(text, status) : text;
    if (U_FAILURE(status)) decomposed = text;
    icu::UnicodeString bare;
    for (std::int32_t at = 0; at < decomposed.length();) {
        const UChar32 ch = decomposed.char32At(at);
        at += U16_LENGTH(ch);
        if (u_charType(ch) != U_NON_SPACING_MARK) bare.append(ch);
    }
    return bare.foldCase();
}

// What the index's tokenizer (unicode61) takes into a word.
bool IsWordCharacter(UChar32 ch) {
    // This must agree with the tokenizer: WordsOf supplies the long words that a query later names
    // as whole tokens, and one split differently would match no row.
    return (U_GET_GC_MASK(ch) & (U_GC_L_MASK | U_GC_N_MASK | U_GC_CO_MASK)) != 0;
}

// The properties a search looks into, and whether the words are a
// parameter's (an attendee's common name) rather than the value.
struct Searched {
    std::string_view name;
    bool commonName;
};
// The names are in upper case because NameIs raises only the line's letters. An attendee's value
// is an address, so the name is taken from its CN parameter.
constexpr std::array kSearched{Searched{"SUMMARY", false}, Searched{"LOCATION", false},
                               Searched{"DESCRIPTION", false}, Searched{"CATEGORIES", false},
                               Searched{"ATTENDEE", true}};

// The lines of a text with the folded lines joined.
std::vector<std::string> Unfolded(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The joining is done on bytes, before any decoding, so a UTF-8 character split by a fold
        // is whole again. "SUMMARY:Den" followed by " tist" gives "SUMMARY:Dentist".
        if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t'))
            lines.back().append(line.substr(1));
        else
            lines.emplace_back(line);
        at = end + 1;
    }
    return lines;
}

// A TEXT value without its escapes.
std::string Unescaped(std::string_view value) {
    std::string text;
    for (std::size_t at = 0; at < value.size(); ++at) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[at] != '\\' || at + 1 == value.size()) {
            text += value[at];
            continue;
        }
        const char next = value[++at];
        // An escaped line break becomes a space, which still parts the words but keeps the
        // property on one line: "Lunch\, noon\nRoom 4" gives "Lunch, noon Room 4".
        text += next == 'n' || next == 'N' ? ' ' : next;
    }
    return text;
}

// The CN parameter of a content line's parameters (";CN=..." up to the
// value's colon), unquoted.
std::string CommonName(std::string_view parameters) {
    std::size_t at = 0;
    while ((at = parameters.find(';', at)) != std::string_view::npos) {
        ++at;
        if (parameters.size() - at < 3 ||
            (parameters.substr(at, 3) != "CN=" && parameters.substr(at, 3) != "cn="))
            continue;
        std::string_view value = parameters.substr(at + 3);
        if (!value.empty() && value[0] == '"') {
            value.remove_prefix(1);
            return std::string(value.substr(0, value.find('"')));
        }
        return std::string(value.substr(0, value.find(';')));
    }
    return {};
}

// The value's colon: the first one outside a quoted parameter.
std::size_t ValueColon(std::string_view line) {
    bool quoted = false;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] == '"') quoted = !quoted;
        // In ATTENDEE;CN="Sales: North":mailto:x the colon after Sales is passed over and the one
        // before mailto is found.
        if (line[at] == ':' && !quoted) return at;
    }
    return std::string_view::npos;
}

bool NameIs(std::string_view line, std::string_view name) {
    // The character after the name has to end it, so "SUMMARYX:" is not SUMMARY. A match also
    // means the line is longer than the name, which the substr calls in SearchableTextOf rely on.
    if (line.size() <= name.size() || (line[name.size()] != ':' && line[name.size()] != ';'))
        return false;
    for (std::size_t at = 0; at < name.size(); ++at)
        if (std::toupper(static_cast<unsigned char>(line[at])) != name[at]) return false;
    return true;
}

// The words of one content line of an event, or nothing.
std::string WordsOfLine(std::string_view line) {
    for (const Searched& searched : kSearched) {
        if (!NameIs(line, searched.name)) continue;
        const std::size_t colon = ValueColon(line);
        if (colon == std::string_view::npos) return {};
        if (searched.commonName) return CommonName(line.substr(0, colon));
        return Unescaped(line.substr(colon + 1));
    }
    return {};
}

}  // namespace

void PrepareSearchFolding() { FoldForSearch("\xC3\x89"); }  // "É"

std::string FoldForSearch(std::string_view text) {
    std::string folded;
    Fold(icu::UnicodeString::fromUTF8(
             icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size()))))
        .toUTF8String(folded);
    return folded;
}

std::vector<std::string> SearchTerms(std::u16string_view text) {
    // Folding comes before splitting, so a combining mark is gone before it could cut a word in
    // two. "Dr. O'Neil" gives "dr", "o" and "neil"; blank text gives no terms. As terms hold word
    // characters only, no quotation mark gets into the query that queryOf puts together.
    const icu::UnicodeString folded =
        Fold(icu::UnicodeString(text.data(), static_cast<std::int32_t>(text.size())));
    std::vector<std::string> terms;
    icu::UnicodeString term;
    const auto finish = [&] {
        if (term.isEmpty()) return;
        terms.emplace_back();
        term.toUTF8String(terms.back());
        term.remove();
    };
    for (std::int32_t at = 0; at < folded.length();) {
        const UChar32 ch = folded.char32At(at);
        at += U16_LENGTH(ch);
        if (IsWordCharacter(ch))
            term.append(ch);
        else
            finish();
    }
    finish();
    return terms;
}

std::vector<std::string_view> WordsOf(std::string_view folded) {
    // The views point into the caller's text, which must outlive them. U8_NEXT moves past each
    // character and gives a negative one for malformed bytes, which end a word as a space does.
    std::vector<std::string_view> words;
    const auto* text = reinterpret_cast<const std::uint8_t*>(folded.data());
    const auto length = static_cast<std::int32_t>(folded.size());
    std::int32_t start = -1;
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t here = at;
        UChar32 ch = 0;
        U8_NEXT(text, at, length, ch);
        if (ch >= 0 && IsWordCharacter(ch)) {
            if (start < 0) start = here;
            continue;
        }
        if (start >= 0) words.push_back(folded.substr(start, here - start));
        start = -1;
    }
    if (start >= 0) words.push_back(folded.substr(start));
    return words;
}

std::size_t CharacterCount(std::string_view text) {
    // Every byte but UTF-8's continuation bytes starts a character.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

std::string SearchableTextOf(std::string_view fileText) {
    std::string words;
    int depth = 0;  // of components inside an event: its alarms
    bool inEvent = false;
    for (const std::string& line : Unfolded(fileText)) {
        if (NameIs(line, "BEGIN")) {
            // The event's own BEGIN does not count, only those within it. BEGIN:VALARM raises the
            // depth to 1, so the alarm's DESCRIPTION is skipped until its END brings it back to 0.
            if (inEvent) ++depth;
            inEvent = inEvent || line.substr(6) == "VEVENT";
        } else if (NameIs(line, "END")) {
            if (depth > 0)
                --depth;
            else if (line.substr(4) == "VEVENT")
                inEvent = false;
        } else if (inEvent && depth == 0) {
            const std::string text = WordsOfLine(line);
            // The line break keeps the last word of one property from running into the first of
            // the next.
            if (!text.empty()) words.append(text).append("\n");
        }
    }
    return FoldForSearch(words);
}

}  // namespace device::pim
