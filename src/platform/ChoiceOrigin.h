#pragma once

// Whether a choice in a drop-down list came from the keyboard or the mouse.
//
// Arrow keys on a closed list choose the next entry at once. A window that
// moves the focus elsewhere after each choice would stop a keyboard user
// after one step, while after a pick with the mouse the focus may go on to
// where the user works next.

class QComboBox;

namespace zelmora {

// Starts watching the keys and mouse buttons that reach List and its open list.
void WatchChoiceOrigin(QComboBox* List);

// True when the choice being made in List came from a key (an arrow, a
// letter, Enter in the open list); false after a mouse pick or wheel turn,
// or a choice the program made. Each answer is given once: the next call
// says false until another key reaches the list.
bool ChoiceCameFromKeyboard(QComboBox* List);

} // namespace zelmora
