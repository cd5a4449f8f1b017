#pragma once

// What a screen reader finds in the text view: an editable-text object in
// read-only state, named by the window (the file's name), whose text, caret,
// selection, characters, words and lines it can read, and which tells it when
// the caret, the selection or the text changes. Every answer is taken from
// the view's own text and line index: no call copies the whole text, except
// one that asks for all of it.

class QAccessibleEvent;

namespace zelmora {

class TextView;

// Registers the interface with Qt (once) and has View announce its changes.
void MakeAccessible(TextView* View);

// Test seam: the offscreen platform has no screen reader to hear the updates
// (Qt drops them); a test may take them instead. Returns the one it replaces.
using AccessibilityUpdateSpy = void (*)(QAccessibleEvent* Event);
AccessibilityUpdateSpy SetAccessibilityUpdateSpy(AccessibilityUpdateSpy Spy);

} // namespace zelmora
