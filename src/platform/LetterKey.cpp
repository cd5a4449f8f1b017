#include "LetterKey.h"

#include <QKeyEvent>

#include <array>
#include <utility>

namespace zelmora {

namespace {

// The letters that the Arabic (101) layout puts on the Latin letter keys,
// unshifted. The B key types the lam-alef ligature and has no single letter.
constexpr std::array<std::pair<char16_t, char>, 25> ArabicLayoutLetters{{
    {u'\u0636', 'Q'}, {u'\u0635', 'W'}, {u'\u062B', 'E'}, {u'\u0642', 'R'}, {u'\u0641', 'T'},
    {u'\u063A', 'Y'}, {u'\u0639', 'U'}, {u'\u0647', 'I'}, {u'\u062E', 'O'}, {u'\u062D', 'P'},
    {u'\u0634', 'A'}, {u'\u0633', 'S'}, {u'\u064A', 'D'}, {u'\u0628', 'F'}, {u'\u0644', 'G'},
    {u'\u0627', 'H'}, {u'\u062A', 'J'}, {u'\u0646', 'K'}, {u'\u0645', 'L'}, {u'\u0626', 'Z'},
    {u'\u0621', 'X'}, {u'\u0624', 'C'}, {u'\u0631', 'V'}, {u'\u0649', 'N'}, {u'\u0629', 'M'},
}};

} // namespace

char LetterKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<char>('A' + (qtKey - Qt::Key_A));
    for (const auto& [letter, latin] : ArabicLayoutLetters)
        if (qtKey == static_cast<int>(letter))
            return latin;
    return 0;
}

char LetterKey(const QKeyEvent& event)
{
    if (const char latin = LetterKey(event.key()))
        return latin;
    const QString text = event.text();
    if (text.size() == 1)
        return LetterKey(static_cast<int>(text.at(0).toUpper().unicode()));
    return 0;
}

} // namespace zelmora
