#pragma once

// The letter key of a key press, independent of the keyboard layout in use:
// on the Arabic layout the key that types "ن" is still the K key.

class QKeyEvent;

namespace zelmora {

// 'A' to 'Z' for a letter key on the Latin or the Arabic (101) layout, else 0.
char LetterKey(const QKeyEvent& event);

// The same for a Qt key code.
char LetterKey(int qtKey);

} // namespace zelmora
