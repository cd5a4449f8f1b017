#pragma once

// The words the detector knows: the words of its training text, by their
// letters without diacritics, in a Bloom filter. Two readings of a sample that
// the letter pairs find alike often differ in a diacritic or a teh marbuta,
// and only one of them makes words.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zelmora {

// The words of Windows-1256 text (runs of Arabic-script bytes, diacritics
// left out) that the lexicon does not know. A word is known as it stands,
// after a leading conjunction and preposition, after the article (unless it
// ends in heh), as the accusative or the adverb of a known word; a single
// letter other than waw is no word, nor is a word with the article and a
// tanween, or a tanween on a tatweel that ends it.
std::size_t UnknownWords(std::span<const std::uint8_t> text);

} // namespace zelmora
