#pragma once

// What a screen reader is told of the message window, which paints its text
// itself: an alert named by its caption whose description (and value) is the
// message, with its picture and close button named in the box's language.

class QWidget;

namespace zelmora {

class TfrmMsg;

// Registers the window's accessibility interface with Qt; once is enough.
void InstallMsgAccessibility();

// Names the picture and the close button for the box about to show, and
// tells a screen reader that an alert appeared.
void NameMsgParts(TfrmMsg& box, const QWidget* picture);
void AnnounceMsg(TfrmMsg& box);

} // namespace zelmora
