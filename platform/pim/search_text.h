// The texts a search compares: folded with ICU (canonical decomposition,
// combining marks removed, full case folding), so that "Zurich", "zürich"
// and "ZÜRICH" are the same words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace device::pim {

// Builds ICU's normalisation and case-folding data, once: done on the
// thread that starts the threads which fold, they only read it.
void PrepareSearchFolding();
// The folded text, UTF-8 in and out.
std::string FoldForSearch(std::string_view text);
// The folded words of a search text: runs of letters, digits and
// private-use characters, as the index's tokenizer splits its texts.
std::vector<std::string> SearchTerms(std::u16string_view text);
// The words of a folded UTF-8 text, split as SearchTerms splits.
std::vector<std::string_view> WordsOf(std::string_view folded);
// The characters of a UTF-8 text.
std::size_t CharacterCount(std::string_view text);
// The folded subject, location, notes, categories and attendees' names of
// every event of a calendar file's text, one property a line.
std::string SearchableTextOf(std::string_view fileText);

}  // namespace device::pim
