#include "support/Collation.h"

#include <algorithm>
#include <locale>

#include "support/Text.h"
namespace pixadra {
namespace {

const std::collate<char>* UserCollation() {
    static const std::collate<char>* collation = []() -> const std::collate<char>* {
        try {
            static const std::locale user("");
            return &std::use_facet<std::collate<char>>(user);
        } catch (const std::exception&) {
            return nullptr;  // no usable user locale: folded byte order alone
        }
    }();
    return collation;
}

}  // namespace

void SortStrings(std::vector<std::string>& list) {
    struct Keyed {
        std::string folded;
        std::string text;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(list.size());
    for (std::string& text : list) keyed.push_back({FoldCase(text), std::move(text)});
    const std::collate<char>* collation = UserCollation();
    // Locale order first; equal keys fall back to byte order so the result never depends on
    // the sort's inner working.
    std::sort(keyed.begin(), keyed.end(), [collation](const Keyed& a, const Keyed& b) {
        if (collation) {
            const int c = collation->compare(a.folded.data(), a.folded.data() + a.folded.size(),
                                             b.folded.data(), b.folded.data() + b.folded.size());
            if (c != 0) return c < 0;
        }
        if (a.folded != b.folded) return a.folded < b.folded;
        return a.text < b.text;
    });
    list.clear();
    for (Keyed& k : keyed) list.push_back(std::move(k.text));
}

}  // namespace pixadra
