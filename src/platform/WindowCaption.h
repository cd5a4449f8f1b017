#pragma once

// A window caption shown as given. Qt reads "[*]" in a title as the place of
// its modified marker and drops it; a caption set here keeps every "[*]" it
// holds (a folder may be named so).

class QString;
class QWidget;

namespace zelmora {

void SetWindowCaption(QWidget* window, const QString& caption);

} // namespace zelmora
